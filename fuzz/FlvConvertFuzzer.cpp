// A whole FLV conversion to WAV: header, tag walk, the audio file in every
// sound format and its decoding.
#include "core/common/ProgressSink.h"
#include "core/flv/FlvFile.h"
#include "core/transcode/DecodedAudioSource.h"
#include "fuzz/FuzzFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace wavelory;
    static const bool started = StartAudioLibraries();
    (void)started;
    const std::string path = fuzz::WriteInput("video.flv", data, size);
    FlvFile video;
    video.SetOutputPlaces({[] { return std::string(); },
        [] {
            return std::string();
        }});
    NullProgressSink progress;
    video.Convert(path, OutputFormat::Wav, progress);
    fuzz::ClearWorkFolder();
    return 0;
}
