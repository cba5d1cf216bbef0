// A whole FLV conversion to WAV and to MP3: header, tag walk, and every route
// of the audio track through the pipeline into its output.
#include "core/common/ProgressSink.h"
#include "core/convert/ConvertSource.h"
#include "core/transcode/AudioLibraries.h"
#include "fuzz/FuzzFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace wavelory;
    static const bool started = StartAudioLibraries();
    (void)started;
    ConversionRequest request;
    request.path = fuzz::WriteInput("video.flv", data, size);
    request.kind = SourceKind::Flv;
    // Outputs stay next to the video or nowhere.
    request.places = {[] { return std::string(); },
        [] {
            return std::string();
        }};
    for (const OutputFormat target : {OutputFormat::Wav, OutputFormat::Mp3}) {
        request.output = target;
        NullProgressSink progress;
        (void)ConvertSource(request, progress);
    }
    fuzz::ClearWorkFolder();
    return 0;
}
