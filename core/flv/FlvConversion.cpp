// The conversion of one FLV source into one MP3 or WAV file.
#include "core/common/FileSystem.h"
#include "core/common/MessagePump.h"
#include "core/flv/FlvFile.h"
#include "core/transcode/DecodedAudioSource.h"
#include "core/transcode/Transcode.h"

#include <algorithm>
#include <limits>

namespace wavelory {

bool FlvFile::Convert(const std::string& path, OutputFormat target, ProgressSink& progress)
{
    progress.setStageCaption("Loading FLV...");
    pumpMessages();
    if (!Load(path, false))
        return false;
    progress.beginStage(size_, "Decoding FLV...");
    pumpMessages();
    WalkTags(progress);

    if (progress.cancelRequested()) {
        if (outputCreated_)
            files::Remove(outputPath_);
        return false;
    }
    // No audio, a codec that is not extracted, or a file that could not be
    // created: there is nothing to show for this source.
    if (!outputCreated_)
        return false;

    const OutputKind wanted = target == OutputFormat::Mp3 ? OutputKind::Mp3 : OutputKind::Wav;
    if (outputKind_ != wanted && !TranscodeOutput(wanted, progress))
        return false;
    ReadFinalProperties();
    return true;
}

bool FlvFile::TranscodeOutput(OutputKind kind, ProgressSink& progress)
{
    const bool mp3 = kind == OutputKind::Mp3;
    const std::string name = FreeOutputName(mp3 ? ".mp3" : ".wav");
    const bool done = mp3 ? TranscodeToMp3(outputPath_, name, nullptr, progress)
                          : TranscodeToWav(outputPath_, name, progress);
    files::Remove(outputPath_);
    if (!done)
        return false;
    outputPath_ = name;
    outputKind_ = kind;
    return true;
}

void FlvFile::ReadFinalProperties()
{
    // A file that cannot be read back still counts as converted; its
    // properties then read 0.
    DecodedAudioSource source;
    source.Open(outputPath_);
    sampleRate_ = static_cast<std::uint32_t>(std::max(source.GetSampleRate(), 0));
    bitsPerSample_ = static_cast<std::uint16_t>(std::max(source.GetBitsPerSample(), 0));
    // Whole seconds times the rate; a day-long recording must not wrap.
    const std::uint64_t samples = std::uint64_t(std::max(source.GetDuration(), 0)) * sampleRate_;
    sampleCount_ = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(samples, std::numeric_limits<std::uint32_t>::max()));
    source.Close();
}

} // namespace wavelory
