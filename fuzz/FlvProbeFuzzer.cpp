// The header read that decides whether a file is listed as a video.
#include "core/flv/FlvReader.h"
#include "fuzz/FuzzFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = wavelory::fuzz::WriteInput("video.flv", data, size);
    (void)wavelory::FlvReader::Open(path);
    return 0;
}
