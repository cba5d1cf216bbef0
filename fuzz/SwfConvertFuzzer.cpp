// A whole SWF conversion to WAV: load, tag walk, every sound writer and the
// MP3 decoder behind them.
#include "core/common/ProgressSink.h"
#include "core/swf/SwfMovie.h"
#include "core/transcode/DecodedAudioSource.h"
#include "fuzz/FuzzFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace wavelory;
    static const bool started = StartAudioLibraries();
    (void)started;
    const std::string path = fuzz::WriteInput("movie.swf", data, size);
    SwfMovie movie;
    // Outputs stay next to the movie or nowhere.
    movie.SetOutputPlaces({[] { return std::string(); },
        [] {
            return std::string();
        }});
    NullProgressSink progress;
    movie.ConvertSwf(path, OutputFormat::Wav, progress);
    fuzz::ClearWorkFolder();
    return 0;
}
