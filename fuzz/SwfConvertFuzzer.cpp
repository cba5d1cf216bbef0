// A whole SWF conversion to WAV: open, tag walk, every sound's route and the
// MP3 decoder behind them, and outputs named after the movie's own names.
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
    request.path = fuzz::WriteInput("movie.swf", data, size);
    request.kind = SourceKind::Swf;
    request.output = OutputFormat::Wav;
    request.naming = OutputNaming::Symbols;
    // Outputs stay next to the movie or nowhere.
    request.places = {[] { return std::string(); },
        [] {
            return std::string();
        }};
    NullProgressSink progress;
    ConvertSource(request, progress);
    fuzz::ClearWorkFolder();
    return 0;
}
