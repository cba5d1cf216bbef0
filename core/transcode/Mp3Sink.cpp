/*
 * Turns a source's rate, channel count and optional bitrate request into LAME settings, and drives
 * an Mp3Sink through its states. PlanMp3 takes the table's rate and bitrate and fits any requested
 * bitrate to that rate, and ConfigureMp3Encoder hands the plan to an opened encoder. A sink is
 * begun once, then written to in blocks of kBlockFrames, then finished, and finally asked what it
 * wrote.
 */
#include "core/transcode/Mp3Sink.h"

#include <cstdlib>
#include <span>
#include <string>

namespace wavelory {
namespace {

// The joint stereo and mono values of LAME's MPEG_mode.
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
    // 22050 Hz takes the whole MPEG-2 table and 44100 Hz the MPEG-1 one, so a bitrate fits to
    // itself only when it is in one of them. For example, 144 is one, while 100 (fitted to 96) is
    // not.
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
        // Only a strictly nearer rate replaces the best so far, so a tie keeps the lower one: 36
        // at 44100 Hz gives 32, not 40.
        if (std::abs(rate - kbps) < std::abs(best - kbps))
            best = rate;
    }
    return best;
}

Mp3Plan PlanMp3(std::int32_t inputRate, unsigned channels, int kbps)
{
    Mp3Plan plan;
    plan.inputRate = inputRate;
    plan.channels = channels;
    plan.settings = ChooseMp3Settings(inputRate, channels == 2);
    // A request of 0 keeps the table's bitrate.
    if (kbps != 0)
        plan.settings.kbps = FitMp3Bitrate(kbps, plan.settings.rate);
    return plan;
}

std::string Mp3BitrateWarning(int requested, int used, std::int32_t outputRate)
{
    if (requested == 0 || requested == used)
        return {};
    return std::to_string(requested) + " kbit/s does not suit MP3 at " +
        std::to_string(outputRate) + " Hz: " + std::to_string(used) + " kbit/s is used";
}

bool ConfigureMp3Encoder(Mp3Encoder& encoder, const Mp3Plan& plan, bool infoFrame)
{
    encoder.SetChannels(static_cast<int>(plan.channels));
    encoder.SetInputRate(plan.inputRate);
    encoder.SetWriteInfoFrame(infoFrame);
    encoder.SetBitrate(plan.settings.kbps);
    encoder.SetOutputRate(plan.settings.rate);
    encoder.SetMode(plan.channels == 2 ? kJointStereo : kMono);
    return encoder.InitParams();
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
    // Marked failed before anything is tried, so every early return leaves the sink failed and a
    // second Begin is refused.
    state_ = State::Failed;
    if (!blocks_.Configure(format, kBlockFrames) || !encoder_.Open(output_))
        return false;
    const Mp3Plan plan =
        PlanMp3(static_cast<std::int32_t>(format.sampleRate), blocks_.Channels(), requestedKbps_);
    if (!ConfigureMp3Encoder(encoder_, plan, gapless_)) {
        encoder_.Close();
        return false;
    }
    outputRate_ = encoder_.GetOutputRate();
    kbps_ = plan.settings.kbps;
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
        // Later writes are refused, and the encoder stays open until Finish closes it.
        state_ = State::Failed;
        return false;
    }
    return true;
}

bool Mp3Sink::Finish()
{
    if (state_ != State::Running) {
        // The sink is not running (never begun, failed, or already finished), so the encoder is
        // closed anyway and failure is reported.
        encoder_.Close();
        return false;
    }
    bool ok = blocks_.Flush(
        [this](const std::int16_t* samples, std::size_t count) { return Encode(samples, count); });
    // Close comes first in the expression, so it runs even when flushing failed.
    ok = encoder_.Close() && ok;
    // Read once the encoder is closed, and kept for Written.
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
    written.warning = Mp3BitrateWarning(requestedKbps_, kbps_, outputRate_);
    return written;
}

} // namespace wavelory
