#pragma once

namespace wavelory {

// The decoding libraries, started once by each front end before any sound is
// decoded and stopped at exit. False when they cannot be used.
bool StartAudioLibraries();
void StopAudioLibraries();

} // namespace wavelory
