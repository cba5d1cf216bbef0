// The conversion of one video's audio track into one output.
#include "core/convert/ConvertSource.h"
#include "core/convert/OutputCommit.h"
#include "core/convert/OutputProvenance.h"
#include "core/convert/SoundOutput.h"
#include "core/flv/FlvReader.h"

#include <cerrno>
#include <memory>

namespace wavelory {
namespace {

// The audio track of one video as the walk reports it.
class VideoTrack final : public FlvAudioConsumer {
public:
    VideoTrack(std::string folder, const ConversionRequest& request)
        : folder_(std::move(folder))
        , choice_(request.output)
        , finishing_{request.gapless, request.tag, request.share}
    {
    }

    bool OnTrack(const SoundDescription& sound) override
    {
        format_ = sound.format;
        output_ = SoundOutput::Open(folder_, sound, choice_, finishing_, noise_, &openError_);
        return output_ != nullptr;
    }

    void OnPacket(const SoundPacket& packet) override { output_->Feed(packet); }

    // Nothing when the video has no audio tag.
    const std::optional<FlashSoundFormat>& format() const { return format_; }
    SoundOutput* output() { return output_.get(); }
    // Why the output could not be made (see SoundOutput::Open).
    int openError() const { return openError_; }
    // The format the track is to be written in.
    OutputFormat target() const { return SoundOutput::TargetOf(choice_, *format_); }

private:
    std::string folder_;
    OutputChoice choice_;
    SoundOutput::Finishing finishing_;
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

// Why a walk stopped short of the end of the file.
std::string ReadStopText(const FlvWalkOutcome& walk)
{
    if (walk.readError == ENOMEM)
        return "a tag is too large to hold in memory";
    if (walk.readError == 0)
        return "the file got shorter while it was read";
    return ReadFailureReason(walk.readError);
}

} // namespace

ConversionResult ConvertVideo(
    const ConversionRequest& request, ProgressSink& progress, std::optional<File> opened)
{
    progress.setStageCaption("Loading FLV...");
    SourceRefusal refusal;
    std::optional<FlvReader> reader = opened ? FlvReader::Open(std::move(*opened), &refusal)
                                             : FlvReader::Open(request.path, &refusal);
    if (!reader) {
        if (refusal.unreadable)
            return ConversionResult::Failure(ReadFailureReason(refusal.error));
        // An archive's entry is judged only now, as a file is by its probe.
        return request.entry ? ConversionResult::Reject("not an FLV video")
                             : ConversionResult::Failure("not an FLV video");
    }
    const OutputBase base(request);
    // Nowhere to put the output: the output folder asked for has no
    // fallback, and every fallback refused.
    if (!base.takesFiles())
        return base.NoPlaceFailure();

    progress.beginStage(reader->size(), "Decoding FLV...");
    VideoTrack track(base.folder(), request);
    const FlvWalkOutcome walk = reader->Walk(track, progress);
    if (walk.cancelled || progress.cancelRequested())
        return ConversionResult::Cancel();
    if (!track.format()) {
        if (walk.readFailedAt)
            return ConversionResult::Failure(ReadStopText(walk));
        return ConversionResult::Failure(
            walk.video ? "video only: no audio track" : "no audio track");
    }
    const FlashSoundFormat format = *track.format();
    if (!SoundOutput::Converts(format))
        return ConversionResult::Failure(UnsupportedFormatText(format.codec));
    SoundOutput* output = track.output();
    if (!output)
        return base.OutputFailure(track.openError());
    const std::optional<SoundOutput::Written> written = output->Finish();
    // Finishing a long sound encodes its last segments, which may take a
    // while: a cancel asked meanwhile still wins over linking the file.
    if (progress.cancelRequested())
        return ConversionResult::Cancel();
    if (!written) {
        return output->NothingDecoded() ? ConversionResult::Failure(NotDecodedReason(format))
                                        : base.OutputFailure(output->WriteError());
    }
    // Kept in another format than asked for: nothing of it decoded.
    if (written->sound.format != track.target() && !written->converted)
        return ConversionResult::Failure(NotDecodedReason(format));

    ExtractedSound sound = RecordOfWritten(written->sound);
    sound.type = SoundType::Video;
    PendingFile file = output->TakeFile();
    if (!FinishOutput(file.file(), sound, request))
        return ConversionResult::Failure(OutputFailureReason(file.file().Error()));

    const std::string_view extension = ExtensionOf(written->sound.format);
    const std::string path = FreeVideoOutputName(base.base(), extension, base.TakenTest());
    if (request.outputsPlanned)
        request.outputsPlanned({path});
    base.RemoveReplaced();
    const std::optional<std::string> linked = base.Link(file, path, [&](std::uint64_t n) {
        return base.base() + "_" + std::to_string(n) + std::string(extension);
    });
    if (!linked)
        return base.OutputFailure(file.LinkError());

    sound.path = *linked;
    sound.onDisk = true;

    ConversionResult result;
    result.status = ConversionStatus::Converted;
    result.fallbackFolder = base.fallbackFolder();
    result.outputs.push_back(std::move(sound));
    result.warnings = written->warnings;
    if (walk.sizeMismatchAt) {
        std::string warning = "the tag at byte " + std::to_string(*walk.sizeMismatchAt) +
            " follows a size field that disagrees with the tag before it";
        if (walk.sizeMismatches > 1)
            warning += ", and " + std::to_string(walk.sizeMismatches - 1) + " more";
        result.warnings.push_back(std::move(warning));
    }
    if (walk.cutAt) {
        result.status = ConversionStatus::Partial;
        result.warnings.push_back("the file ends inside a tag at byte " +
            std::to_string(*walk.cutAt) + ": any sound after that point is missing");
    }
    if (walk.readFailedAt) {
        result.status = ConversionStatus::Partial;
        result.warnings.push_back(ReadStopText(walk) + " at byte " +
            std::to_string(*walk.readFailedAt) + ": any sound after that point is missing");
    }
    return result;
}

} // namespace wavelory
