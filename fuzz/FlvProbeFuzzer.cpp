// The header read that decides whether a file is listed as a video, and
// the description `info` shows: its tracks and its onMetaData properties.
#include "core/common/ProgressSink.h"
#include "core/flv/FlvReader.h"
#include "fuzz/FuzzFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = wavelory::fuzz::WriteInput("video.flv", data, size);
    std::optional<wavelory::FlvReader> reader = wavelory::FlvReader::Open(path);
    if (reader) {
        wavelory::NullProgressSink progress;
        (void)reader->Describe(progress);
    }
    // The script data alone, as if a tag held the whole input.
    (void)wavelory::ReadFlvMetadata({data, size});
    return 0;
}
