#pragma once

namespace wavelory::qt {

// The program's life: the audio libraries, the window, and the end.
int RunApplication(int argc, char** argv);

} // namespace wavelory::qt
