#pragma once

#include "core/common/File.h"
#include "core/transcode/Mp3Encoder.h"
#include "core/transcode/Pcm16Blocks.h"
#include "core/transcode/PcmSink.h"

#include <cstdint>
#include <string>

namespace wavelory {

// The MP3 made from a source: up to 11025 Hz -> 11025 Hz at 24 (mono) or 48
// (stereo) kbit/s; up to 22050 Hz -> 22050 Hz at 48 or 64; above -> 44100 Hz
// at 96 or 128.
struct Mp3Settings {
    int rate;
    int kbps;
};
Mp3Settings ChooseMp3Settings(std::int32_t sourceRate, bool stereo);

// Whether `kbps` is a bitrate of MPEG audio layer III at some rate: 8 to 160
// kbit/s in the steps of MPEG-2, or 32 to 320 in those of MPEG-1.
bool IsMp3Bitrate(int kbps);
// The bitrate nearest to `kbps` (the lower of two as near) that LAME takes
// at `outputRate`: MPEG-1 (32000 Hz and up) 32 to 320 kbit/s, MPEG-2 (16000
// to 24000 Hz) 8 to 160, MPEG-2.5 (below 16000 Hz) 8 to 64.
int FitMp3Bitrate(int kbps, std::int32_t outputRate);

// How the MP3 of a sound's PCM is encoded: its input, and the output rate
// and bitrate ChooseMp3Settings gives, `kbps` (when not 0) brought to the
// nearest bitrate that rate takes.
struct Mp3Plan {
    std::int32_t inputRate = 0;
    unsigned channels = 0; // 1 or 2
    Mp3Settings settings{};
};
Mp3Plan PlanMp3(std::int32_t inputRate, unsigned channels, int kbps);
// Sets an opened encoder up for `plan`: joint stereo for two channels, else
// mono. False when LAME refuses.
// What the record says when `requested` kbit/s (0: none asked) gave way to
// `used` at `outputRate`; empty when it did not.
std::string Mp3BitrateWarning(int requested, int used, std::int32_t outputRate);
bool ConfigureMp3Encoder(Mp3Encoder& encoder, const Mp3Plan& plan, bool infoFrame);

// Encodes one sound's PCM to MP3 through LAME into an open file: constant
// bitrate by ChooseMp3Settings, joint stereo for two channels or more (the
// first two are encoded), else mono; MPEG audio frames only, no tag, and no
// Info frame unless asked for (gapless). LAME is given blocks of 1152
// frames, as the program has always given it, so that its outputs stay the
// same byte for byte.
class Mp3Sink final : public PcmSink {
public:
    static constexpr std::size_t kBlockFrames = 1152;

    // Writes from the current offset of `output`, which must outlive the
    // sink and is never closed by it.
    // `kbps`, when not 0, stands for the table's bitrate, brought to the
    // nearest one the output rate takes (FitMp3Bitrate). `gapless`: the file
    // begins with LAME's Info frame, so that players trim the encoder's delay
    // and padding, and the record counts the samples they then play; the
    // output must then be readable and writable where the sink begins.
    explicit Mp3Sink(File& output, int kbps = 0, bool gapless = false);

    bool Begin(const PcmFormat& format) override;
    bool Write(std::span<const std::uint8_t> frames) override;
    bool Finish() override;
    // The frames' rate and channels, and the samples they hold (frames
    // times samples per frame, as a decoder reads them; gapless, those left
    // once the delay and padding are trimmed); a warning when the bitrate
    // asked for did not suit the rate.
    WrittenSound Written() const override;

    // The rate of the MP3's frames as LAME settled it; 0 until Begin has
    // succeeded.
    std::int32_t OutputRate() const { return outputRate_; }
    // Samples per channel of the MP3 frames written, kept after Finish.
    std::uint64_t EncodedSamples() const { return encodedSamples_; }
    // Channels of the MP3 frames: 1, or 2 for two channels or more; 0 until
    // Begin.
    unsigned Channels() const { return blocks_.Channels(); }
    // The bitrate encoded at, in kbit/s; 0 until Begin has succeeded.
    int Kbps() const { return kbps_; }

private:
    enum class State { Idle, Running, Finished, Failed };

    // Encodes one block of interleaved 16-bit frames.
    bool Encode(const std::int16_t* samples, std::size_t frames);

    File& output_;
    Mp3Encoder encoder_;
    Pcm16Blocks blocks_;
    int requestedKbps_;
    bool gapless_;
    int kbps_ = 0;
    std::int32_t outputRate_ = 0;
    std::uint64_t encodedSamples_ = 0;
    std::uint64_t gaplessSamples_ = 0;
    State state_ = State::Idle;
};

} // namespace wavelory
