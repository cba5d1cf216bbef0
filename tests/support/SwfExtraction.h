#pragma once

#include "core/common/ProgressSink.h"
#include "core/common/SoundRecords.h"
#include "core/swf/SwfMovie.h"

#include <string>
#include <vector>

namespace wavelory::test {

// Loads the movie at `path` and writes its sounds as a conversion does,
// before any transcoding: numbering from 1 after the load, the walk, then
// the main timeline's stream finished. The records, or nothing when the
// movie does not load.
std::vector<ExtractedSound> ExtractSwfSounds(
    SwfMovie& movie, const std::string& path, ProgressSink& progress);
std::vector<ExtractedSound> ExtractSwfSounds(SwfMovie& movie, const std::string& path);

} // namespace wavelory::test
