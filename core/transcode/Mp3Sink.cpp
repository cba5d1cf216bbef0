#include "core/transcode/Mp3Sink.h"

#include <cstdlib>
#include <span>
#include <string>

namespace wavelory {
namespace {

constexpr int kJointStereo = 1;
constexpr int kMono = 3;

} // namespace

Mp3Settings ChooseMp3Settings(std::int32_t sourceRate, bool stereo)
{
    if (sourceRate <= 11025)
        return {11025, stereo ? 48 : 24};
    if (sourceRate <= 22050)
        return {22050, stereo ? 64 : 48};
    return {44100, stereo ? 128 : 96};
}

bool IsMp3Bitrate(int kbps)
{
    return FitMp3Bitrate(kbps, 22050) == kbps || FitMp3Bitrate(kbps, 44100) == kbps;
}

int FitMp3Bitrate(int kbps, std::int32_t outputRate)
{
    static constexpr int kMpeg1[] = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    static constexpr int kMpeg2[] = {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    const std::span<const int> rates = outputRate >= 32000 ? std::span<const int>(kMpeg1)
        : outputRate >= 16000                              ? std::span<const int>(kMpeg2)
                                                           : std::span<const int>(kMpeg2).first(8);
    int best = rates.front();
    for (const int rate : rates) {
        if (std::abs(rate - kbps) < std::abs(best - kbps))
            best = rate;
    }
    return best;
}

Mp3Sink::Mp3Sink(File& output, int kbps, bool gapless)
    : output_(output)
    , requestedKbps_(kbps)
    , gapless_(gapless)
{
}

bool Mp3Sink::Begin(const PcmFormat& format)
{
    if (state_ != State::Idle)
        return false;
    state_ = State::Failed;
    if (!blocks_.Configure(format, kBlockFrames) || !encoder_.Open(output_))
        return false;
    const auto rate = static_cast<std::int32_t>(format.sampleRate);
    const bool stereo = blocks_.Channels() == 2;
    Mp3Settings settings = ChooseMp3Settings(rate, stereo);
    if (requestedKbps_ != 0)
        settings.kbps = FitMp3Bitrate(requestedKbps_, settings.rate);
    encoder_.SetChannels(static_cast<int>(blocks_.Channels()));
    encoder_.SetInputRate(rate);
    encoder_.SetWriteInfoFrame(gapless_);
    encoder_.SetBitrate(settings.kbps);
    encoder_.SetOutputRate(settings.rate);
    encoder_.SetMode(stereo ? kJointStereo : kMono);
    if (!encoder_.InitParams()) {
        encoder_.Close();
        return false;
    }
    outputRate_ = encoder_.GetOutputRate();
    kbps_ = settings.kbps;
    state_ = State::Running;
    return true;
}

bool Mp3Sink::Encode(const std::int16_t* samples, std::size_t frames)
{
    return encoder_.EncodeInterleaved(samples, frames);
}

bool Mp3Sink::Write(std::span<const std::uint8_t> frames)
{
    if (state_ != State::Running)
        return false;
    if (!blocks_.Add(frames, [this](const std::int16_t* samples, std::size_t count) {
            return Encode(samples, count);
        })) {
        state_ = State::Failed;
        return false;
    }
    return true;
}

bool Mp3Sink::Finish()
{
    if (state_ != State::Running) {
        encoder_.Close();
        return false;
    }
    bool ok = blocks_.Flush(
        [this](const std::int16_t* samples, std::size_t count) { return Encode(samples, count); });
    ok = encoder_.Close() && ok;
    encodedSamples_ = encoder_.GetEncodedSamples();
    gaplessSamples_ = encoder_.GetGaplessSamples();
    state_ = ok ? State::Finished : State::Failed;
    return ok;
}

WrittenSound Mp3Sink::Written() const
{
    WrittenSound written;
    written.format = OutputFormat::Mp3;
    written.sampleRate = static_cast<std::uint32_t>(outputRate_);
    written.channels = static_cast<std::uint16_t>(blocks_.Channels());
    written.bitsPerSample = 16;
    written.frames = gapless_ ? gaplessSamples_ : encodedSamples_;
    if (requestedKbps_ != 0 && kbps_ != requestedKbps_) {
        written.warning = std::to_string(requestedKbps_) + " kbit/s does not suit MP3 at " +
            std::to_string(outputRate_) + " Hz: " + std::to_string(kbps_) + " kbit/s is used";
    }
    return written;
}

} // namespace wavelory
