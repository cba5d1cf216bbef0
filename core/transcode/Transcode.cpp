#include "core/transcode/Transcode.h"

#include "core/codecs/WavWriter.h"
#include "core/common/FileSystem.h"
#include "core/common/MessagePump.h"
#include "core/transcode/DecodedAudioSource.h"
#include "core/transcode/Mp3Encoder.h"
#include "core/transcode/Mp3Sink.h"
#include "core/transcode/PcmConverter.h"

#include <array>

namespace wavelory {
namespace {

constexpr std::size_t kBlock = AudioReader::kBlockFrames;
constexpr int kJointStereo = 1;
constexpr int kMono = 3;

// The source's blocks as 16-bit samples: 8-bit audio is widened on the way.
class SixteenBitBlocks {
public:
    explicit SixteenBitBlocks(DecodedAudioSource& source)
        : source_(source)
        , eightBit_(source.GetBitsPerSample() == 8)
    {
        if (eightBit_)
            widener_.Configure(source.GetSampleRate(), source.GetChannels(), 8,
                source.GetSampleRate(), source.GetChannels(), 16);
    }

    // Frames read into Left() and Right(); 0 at the end.
    std::size_t Read()
    {
        if (!eightBit_)
            return source_.Read(left_.data(), right_.data());
        std::size_t frames = source_.Read(left8_.data(), right8_.data());
        if (frames > 0)
            widener_.Convert(
                left8_.data(), right8_.data(), frames, left_.data(), right_.data(), frames);
        return frames;
    }

    const std::int16_t* Left() const { return left_.data(); }
    const std::int16_t* Right() const { return right_.data(); }

private:
    DecodedAudioSource& source_;
    bool eightBit_;
    PcmConverter widener_;
    std::array<std::int16_t, kBlock> left_{};
    std::array<std::int16_t, kBlock> right_{};
    std::array<std::uint8_t, kBlock> left8_{};
    std::array<std::uint8_t, kBlock> right8_{};
};

void Report(ProgressSink& progress, std::uint64_t position)
{
    progress.reportPosition(position);
    pumpMessages();
}

// Hands every block of the source to `consume` until the source ends (true),
// `consume` fails or the user cancels (false). Progress is reported before
// the first block, after each one, and as the stage's total at the end; the
// cancel flag is read before every block.
template <typename Consume>
bool PumpBlocks(DecodedAudioSource& source, ProgressSink& progress, Consume consume)
{
    SixteenBitBlocks blocks(source);
    Report(progress, source.GetPosition());
    while (!progress.cancelRequested()) {
        const std::size_t frames = blocks.Read();
        if (frames == 0) {
            Report(progress, source.GetLength());
            return true;
        }
        if (!consume(blocks.Left(), blocks.Right(), frames))
            return false;
        Report(progress, source.GetPosition());
    }
    return false;
}

} // namespace

bool TranscodeToMp3(const std::string& inputPath, const std::string& outputPath,
    std::int32_t* outputRate, ProgressSink& progress)
{
    DecodedAudioSource source;
    if (!source.Open(inputPath))
        return false;
    progress.beginStage(source.GetLength(), "Converting to MP3...");
    pumpMessages();

    Mp3Encoder encoder;
    // Nothing to remove when this fails: the name may be someone else's file.
    if (!encoder.Open(outputPath)) {
        source.Close();
        return false;
    }
    const int channels = source.GetChannels();
    const bool stereo = channels == 2;
    const Mp3Settings settings = ChooseMp3Settings(source.GetSampleRate(), stereo);
    encoder.SetChannels(channels);
    encoder.SetInputRate(source.GetSampleRate());
    encoder.SetWriteInfoFrame(false);
    encoder.SetBitrate(settings.kbps);
    encoder.SetOutputRate(settings.rate);
    encoder.SetMode(stereo ? kJointStereo : kMono);
    if (!encoder.InitParams()) {
        encoder.Close();
        source.Close();
        files::Remove(outputPath);
        return false;
    }

    bool succeeded = PumpBlocks(source, progress,
        [&](const std::int16_t* left, const std::int16_t* right, std::size_t frames) {
            return encoder.Encode(left, right, frames);
        });
    if (succeeded && outputRate)
        *outputRate = encoder.GetOutputRate();
    // The encoder gathers its output: a failed write can show only here.
    const bool closed = encoder.Close();
    succeeded = closed && succeeded;
    source.Close();
    if (!succeeded)
        files::Remove(outputPath);
    return succeeded;
}

bool TranscodeToWav(
    const std::string& inputPath, const std::string& outputPath, ProgressSink& progress)
{
    DecodedAudioSource source;
    if (!source.Open(inputPath))
        return false;
    progress.beginStage(source.GetLength(), "Converting to WAV...");
    pumpMessages();

    const bool stereo = source.GetChannels() == 2;
    WavWriter writer;
    if (!writer.Open(outputPath, stereo, 16, static_cast<std::uint32_t>(source.GetSampleRate()))) {
        source.Close();
        return false;
    }

    // A failed write is a full disk, or the 4 GiB limit of the format: the
    // file would silently miss the rest.
    bool succeeded = PumpBlocks(source, progress,
        [&](const std::int16_t* left, const std::int16_t* right, std::size_t frames) {
            return writer.WriteSamples(left, right, frames);
        });
    source.Close();
    if (!writer.Close())
        succeeded = false;
    if (!succeeded)
        files::Remove(outputPath);
    return succeeded;
}

} // namespace wavelory
