// The conversion of one video's audio track into one output.
#include "core/common/BitReader.h"
#include "core/convert/ConvertSource.h"
#include "core/convert/OutputCommit.h"
#include "core/convert/SoundOutput.h"
#include "core/flv/FlvReader.h"

#include <limits>
#include <memory>

namespace wavelory {
namespace {

// The audio track of one video as the walk reports it.
class VideoTrack final : public FlvAudioConsumer {
public:
    VideoTrack(std::string folder, const ConversionRequest& request)
        : folder_(std::move(folder))
        , target_(request.target)
        , original_(request.original)
        , mp3Kbps_(request.mp3Kbps)
    {
    }

    bool OnTrack(FlashSoundFormat format) override
    {
        format_ = format;
        if (original_)
            target_ = SoundOutput::OriginalFormat(format);
        output_ = SoundOutput::Open(folder_, format, target_, noise_, true, &openError_, mp3Kbps_);
        return output_ != nullptr;
    }

    void OnAudioData(std::span<const std::uint8_t> data) override
    {
        if (format_->codec == kFlashCodecAdpcm) {
            // Each tag is a stream of its own: code size and packet headers anew.
            BitReader bits(data.data(), data.size());
            output_->AppendAdpcmUntilEnd(bits);
        } else if (format_->IsNellymoser()) {
            output_->AppendNellymoser(data);
        } else if (format_->IsG711()) {
            output_->AppendG711(data);
        } else if (format_->IsSpeex()) {
            // One packet a tag.
            output_->AppendSpeex(data);
        } else {
            output_->AppendBytes(data);
        }
    }

    void OnAacConfig(std::span<const std::uint8_t> config) override
    {
        output_->AppendAacConfig(config);
    }

    void OnAacFrame(std::span<const std::uint8_t> frame) override
    {
        output_->AppendAacFrame(frame);
    }

    // Nothing when the video has no audio tag.
    const std::optional<FlashSoundFormat>& format() const { return format_; }
    SoundOutput* output() { return output_.get(); }
    // Why the output could not be made (see SoundOutput::Open).
    int openError() const { return openError_; }
    // The format the track is to be written in.
    OutputFormat target() const { return target_; }

private:
    std::string folder_;
    OutputFormat target_;
    bool original_;
    int mp3Kbps_;
    std::optional<FlashSoundFormat> format_;
    NellymoserNoise noise_; // the video's own
    std::unique_ptr<SoundOutput> output_;
    int openError_ = 0;
};

std::string NotDecodedReason(FlashSoundFormat format)
{
    const std::string_view codec = FlashCodecName(format.codec);
    return "the audio track does not decode: its " + std::string(codec) + " data yields no sound";
}

} // namespace

ConversionResult ConvertVideo(const ConversionRequest& request, ProgressSink& progress)
{
    progress.setStageCaption("Loading FLV...");
    SourceRefusal refusal;
    std::optional<FlvReader> reader = FlvReader::Open(request.path, &refusal);
    if (!reader) {
        return ConversionResult::Failure(
            refusal.unreadable ? ReadFailureReason(refusal.error) : "not an FLV video");
    }
    const OutputBase base(request);
    // An output folder asked for has no fallback.
    if (!request.outputFolder.empty() && !base.takesFiles())
        return ConversionResult::Failure(std::string(kNoNewFilesReason));

    progress.beginStage(reader->size(), "Decoding FLV...");
    VideoTrack track(base.folder(), request);
    const FlvWalkOutcome walk = reader->Walk(track, progress);
    if (walk.cancelled || progress.cancelRequested())
        return ConversionResult::Cancel();
    if (!track.format())
        return ConversionResult::Failure(
            walk.video ? "video only: no audio track" : "no audio track");
    const FlashSoundFormat format = *track.format();
    if (!SoundOutput::Converts(format))
        return ConversionResult::Failure(UnsupportedFormatText(format.codec));
    SoundOutput* output = track.output();
    if (!output) {
        return ConversionResult::Failure(base.takesFiles() ? OutputFailureReason(track.openError())
                                                           : std::string(kNoNewFilesReason));
    }
    const std::optional<SoundOutput::Written> written = output->Finish();
    if (!written) {
        return ConversionResult::Failure(output->NothingDecoded()
                ? NotDecodedReason(format)
                : OutputFailureReason(output->WriteError()));
    }
    // Kept in another format than asked for: nothing of it decoded.
    if (written->format != track.target() && !written->converted)
        return ConversionResult::Failure(NotDecodedReason(format));

    const std::string_view extension = ExtensionOf(written->format);
    const std::string path = FreeVideoOutputName(base.base(), extension, base.TakenTest());
    base.RemoveReplaced();
    PendingFile file = output->TakeFile();
    const std::optional<std::string> linked = base.Link(file, path, [&](std::uint64_t n) {
        return base.base() + "_" + std::to_string(n) + std::string(extension);
    });
    if (!linked)
        return ConversionResult::Failure(OutputFailureReason(file.LinkError()));

    // The facts of what was written; the flags of the track's tags only
    // where nothing of it decodes.
    ExtractedSound sound;
    sound.channels = written->channels != 0 ? written->channels : format.OutputChannels();
    sound.bitsPerSample = written->bitsPerSample;
    sound.sampleRate = written->sampleRate;
    sound.sampleCount = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(written->frames, std::numeric_limits<std::uint32_t>::max()));
    sound.format = written->format;
    sound.path = *linked;
    sound.onDisk = true;

    ConversionResult result;
    result.status = ConversionStatus::Converted;
    result.fallbackFolder = base.fallbackFolder();
    result.outputs.push_back(std::move(sound));
    if (!written->warning.empty())
        result.warnings.push_back(written->warning);
    if (walk.sizeMismatchAt) {
        std::string warning = "the tag at byte " + std::to_string(*walk.sizeMismatchAt) +
            " follows a size field that disagrees with the tag before it";
        if (walk.sizeMismatches > 1)
            warning += ", and " + std::to_string(walk.sizeMismatches - 1) + " more";
        result.warnings.push_back(std::move(warning));
    }
    if (walk.cutAt) {
        result.warnings.push_back("the file ends inside a tag at byte " +
            std::to_string(*walk.cutAt) + ": any sound after that point is missing");
    }
    return result;
}

} // namespace wavelory
