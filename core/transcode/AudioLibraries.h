#pragma once

namespace wavelory {

// The codec libraries, started once by each front end before any sound is
// converted (on one thread, before any worker starts) and stopped at exit.
// False when they cannot be used.
bool StartAudioLibraries();
void StopAudioLibraries();

} // namespace wavelory
