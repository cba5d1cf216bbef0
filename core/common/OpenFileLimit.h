#pragma once

namespace wavelory {

// Lets the process keep as many files open as the system allows it to. A
// movie's outputs stay open, unnamed, until all of them are complete, and a
// game can hold thousands of sounds; the usual soft limit is 1024. Front
// ends call this once at start-up.
void RaiseOpenFileLimit();

} // namespace wavelory
