#pragma once

#include "tests/support/LittleEndian.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// ADTS streams of AAC for the tests of AAC decoding: headers, hand-written
// silent frames, and real LC AAC of a synthetic tone from libavcodec's own
// encoder. Everything is built in memory and is the same on every run.
namespace wavelory::test {

// What every ADTS header of a stream says about the audio.
struct AdtsFormat {
    unsigned objectType = 2; // 1 Main, 2 LC, 3 SSR, 4 LTP; the header holds it minus one
    unsigned sampleRateIndex = 4; // index into the AAC rate table: 4 is 44100 Hz
    unsigned channelConfig = 2; // 1 to 7 name a speaker layout; 0 means "described in-band"
    bool crc = false; // a 16-bit check word after the header, which grows to 9 bytes
};

// The AAC rate table: 96000, 88200, 64000, 48000, 44100, 32000, 24000,
// 22050, 16000, 12000, 11025, 8000, 7350 Hz. Indexes 13 to 15 hold no rate.
std::optional<unsigned> AdtsSampleRateIndex(unsigned sampleRate);
std::optional<unsigned> AdtsSampleRate(unsigned sampleRateIndex);

// Header length: 7 bytes, or 9 with the check word.
std::size_t AdtsHeaderSize(const AdtsFormat& format);

// One frame header, whose frame length counts itself and `payloadBytes`.
// Written with buffer fullness 0x7FF (variable rate) and one raw data block.
// The check word, when asked for, is a fixed placeholder (0x0000): the
// decoder under test does not verify it. Throws std::invalid_argument for a
// field out of range or a frame longer than the 13-bit length field allows.
Bytes AdtsHeader(const AdtsFormat& format, std::size_t payloadBytes);

// A header and `payload` (one raw data block), as one frame.
Bytes AdtsFrame(const AdtsFormat& format, const Bytes& payload);

// The raw data block of one silent frame for channel configuration 1 to 7:
// one element per speaker group (1: SCE; 2: CPE; 3: SCE CPE; 4: SCE CPE SCE;
// 5: SCE CPE CPE; 6: SCE CPE CPE LFE; 7: SCE CPE CPE CPE LFE), each channel a
// long window with no scale factor bands coded, then the end element.
Bytes AdtsSilentPayload(unsigned channelConfig);

// One whole silent frame: it decodes to 1024 zero samples per channel.
Bytes AdtsSilentFrame(const AdtsFormat& format);

// `frames` silent frames back to back.
Bytes AdtsStream(const AdtsFormat& format, std::size_t frames);

// The AudioSpecificConfig that the headers of `format` stand for, as an FLV
// AAC sequence header carries it: the object type, the rate index and the
// channel configuration, then three zero bits.
Bytes AudioSpecificConfig(const AdtsFormat& format);

// An ADTS stream taken apart as an FLV video carries AAC: the configuration
// its first header stands for, and each frame's raw data block. Throws
// std::invalid_argument where no whole frame starts.
struct RawAac {
    Bytes config;
    std::vector<Bytes> frames;
};
RawAac SplitAdtsStream(const Bytes& stream);

// A tone to encode as LC AAC with libavcodec's native AAC encoder.
struct AdtsToneOptions {
    unsigned sampleRate = 44100; // must be in the AAC rate table
    // One sine per channel, in Hz; the channel count is the number of
    // entries (1, 2 or 6). Channels are in libavcodec's order for that count
    // (for 6: front left, front right, centre, LFE, side left, side right),
    // which is also the order the decoder returns them in. The encoder keeps
    // only the lowest bands of the LFE channel: a tone there above about
    // 200 Hz is lost.
    std::vector<double> frequencies{440.0, 660.0};
    double amplitude = 0.5; // peak, full scale 1.0
    std::size_t samples = 10 * 1024; // per channel; need not fill the last frame
    // Bits per second for all channels; 0 picks 128 kbit/s per channel (less
    // at 16000 Hz and below, where the encoder allows no more), enough for the
    // decoded tone to stay within about 1% of the input in steady frames.
    std::int64_t bitRate = 0;
};

struct AdtsTone {
    Bytes stream; // the ADTS frames, headers written by AdtsHeader
    // ADTS frames in `stream`: enough for the priming and the samples,
    // ceil((primingSamples + samples) / 1024).
    std::size_t frames = 0;
    // Samples of encoder delay before the tone starts in the decoded output
    // (the encoder's initial padding, 1024 with this encoder). The decoder
    // outputs them as ordinary, nearly silent samples, so a test that lines
    // decoded audio up with the input must skip them. The frame where the
    // tone starts, and the last, are less exact than the ones between.
    unsigned primingSamples = 0;
    AdtsFormat format; // what the headers say
};

// Encodes sines (each starting at phase 0) to an ADTS stream. Packets come
// raw from the encoder, since no global header is asked for, and each is
// wrapped in its own header here. Throws std::invalid_argument for a rate or
// channel count it cannot write and std::runtime_error if the encoder is
// missing or refuses the settings.
AdtsTone EncodeAdtsTone(const AdtsToneOptions& options);

} // namespace wavelory::test
