// The conversion of one video's audio track into one output.
#include "core/common/BitReader.h"
#include "core/common/MessagePump.h"
#include "core/convert/ConvertSource.h"
#include "core/convert/OutputCommit.h"
#include "core/convert/SoundOutput.h"
#include "core/flv/FlvReader.h"

#include <limits>
#include <memory>

namespace wavelory {
namespace {

constexpr std::string_view kFallbackFolder = "FLV_MP3_Files";

// The audio track of one video as the walk reports it.
class VideoTrack final : public FlvAudioConsumer {
public:
    VideoTrack(std::string folder, OutputFormat target)
        : folder_(std::move(folder))
        , target_(target)
    {
    }

    bool OnTrack(FlashSoundFormat format) override
    {
        format_ = format;
        output_ = SoundOutput::Open(folder_, format, target_, noise_, true);
        return output_ != nullptr;
    }

    void OnAudioData(std::span<const std::uint8_t> data) override
    {
        if (format_.codec == kFlashCodecAdpcm) {
            // Each tag is a stream of its own: code size and packet headers anew.
            BitReader bits(data.data(), data.size());
            output_->AppendAdpcmUntilEnd(bits);
        } else if (format_.IsNellymoser()) {
            output_->AppendNellymoser(data);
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

    FlashSoundFormat format() const { return format_; }
    SoundOutput* output() { return output_.get(); }

private:
    std::string folder_;
    OutputFormat target_;
    FlashSoundFormat format_;
    NellymoserNoise noise_; // the video's own
    std::unique_ptr<SoundOutput> output_;
};

} // namespace

ConversionResult ConvertVideo(const ConversionRequest& request, ProgressSink& progress)
{
    progress.setStageCaption("Loading FLV...");
    pumpMessages();
    std::optional<FlvReader> reader = FlvReader::Open(request.path);
    if (!reader)
        return ConversionResult::Failure("not an FLV video");
    const OutputBase base(request.path, request.places, kFallbackFolder, request.replacing);

    progress.beginStage(reader->size(), "Decoding FLV...");
    pumpMessages();
    VideoTrack track(base.folder(), request.target);
    reader->Walk(track, progress);
    // No audio, or a codec that is not converted: nothing to show.
    if (progress.cancelRequested())
        return ConversionResult::Cancel();
    if (!track.output())
        return ConversionResult::Failure("no audio track that converts");
    const std::optional<SoundOutput::Written> written = track.output()->Finish();
    if (!written)
        return ConversionResult::Failure("the output could not be written");
    if (written->format != request.target)
        return ConversionResult::Failure("nothing of the audio track decodes");

    const std::string_view extension = ExtensionOf(written->format);
    const std::string path = FreeVideoOutputName(base.base(), extension, base.TakenTest());
    base.RemoveReplaced();
    PendingFile file = track.output()->TakeFile();
    const std::optional<std::string> linked = LinkOutput(file, path, [&](std::uint64_t n) {
        return base.base() + "_" + std::to_string(n) + std::string(extension);
    });
    if (!linked)
        return ConversionResult::Failure("the output could not be named");

    ExtractedSound sound;
    sound.channels = track.format().OutputChannels();
    sound.bitsPerSample = written->bitsPerSample;
    sound.sampleRate = written->sampleRate;
    // Whole seconds times the rate, as the length is shown.
    const std::uint64_t samples =
        written->sampleRate == 0 ? 0 : written->frames / written->sampleRate * written->sampleRate;
    sound.sampleCount = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(samples, std::numeric_limits<std::uint32_t>::max()));
    sound.format = written->format;
    sound.path = *linked;
    sound.onDisk = true;

    ConversionResult result;
    result.status = ConversionStatus::Converted;
    result.outputs.push_back(std::move(sound));
    return result;
}

ConversionResult ConvertSource(const ConversionRequest& request, ProgressSink& progress)
{
    return request.kind == SourceKind::Swf ? ConvertMovie(request, progress)
                                           : ConvertVideo(request, progress);
}

} // namespace wavelory
