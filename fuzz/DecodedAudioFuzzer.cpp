// The reader of intermediate sound files: MP3 through libmpg123, ADTS AAC
// through libavcodec and WAV through our own reader. The first byte
// chooses the kind, as the file's extension does.
#include "core/transcode/DecodedAudioSource.h"
#include "fuzz/FuzzFiles.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace wavelory;
    static const bool started = StartAudioLibraries();
    (void)started;
    if (size < 1)
        return 0;
    static const char* const kNames[] = {"sound.mp3", "sound.aac", "sound.wav"};
    const std::string path = fuzz::WriteInput(kNames[data[0] % 3], data + 1, size - 1);
    DecodedAudioSource source;
    if (source.Open(path)) {
        // Exactly a block each, as the transcoders give it, so that a
        // decoder writing past a block is caught.
        std::vector<std::int16_t> left(AudioReader::kBlockFrames);
        std::vector<std::int16_t> right(AudioReader::kBlockFrames);
        while (source.Read(left.data(), right.data()) > 0) { }
        source.Close();
    }
    fuzz::ClearWorkFolder();
    return 0;
}
