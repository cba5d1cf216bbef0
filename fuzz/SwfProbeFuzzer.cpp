// The header probe that decides whether a file is listed as a movie.
#include "core/swf/SwfReader.h"
#include "fuzz/FuzzFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = wavelory::fuzz::WriteInput("movie.swf", data, size);
    (void)wavelory::SwfReader::Probe(path);
    return 0;
}
