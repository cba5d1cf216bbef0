#pragma once

#include "core/codecs/FlashSoundFormat.h"
#include "core/codecs/NellymoserDecoder.h"
#include "core/codecs/SpeexDecoder.h"
#include "core/common/ByteSink.h"
#include "core/transcode/StreamDecoder.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace wavelory {

// The stream decoders of the codecs this program decodes itself
// (core/codecs): each hands its PCM to the sink as it decodes, with no copy
// into a file's bytes on the way.

// ADPCM: each packet is a stream of its own (code size and packet headers
// anew), decoded up to the frames it declares, never past its data; a packet
// that declares nothing (a video's tag) until its data ends.
class AdpcmStreamDecoder final : public StreamDecoder {
public:
    AdpcmStreamDecoder(PcmSink& sink, FlashSoundFormat format);

    bool FeedPacket(const SoundPacket& packet) override;

private:
    FlashSoundFormat format_;
    PcmFormat pcm_;
    std::vector<std::uint8_t> chunk_; // decoded frames on their way out
};

// G.711 of either law: one code a sample, 8 kHz mono.
class G711StreamDecoder final : public StreamDecoder {
public:
    G711StreamDecoder(PcmSink& sink, FlashSoundFormat format);

    bool FeedPacket(const SoundPacket& packet) override;

private:
    PcmFormat pcm_;
    bool aLaw_;
    std::vector<std::int16_t> samples_; // expanded codes on their way out
};

// Nellymoser: the bytes of all packets are one stream of 64-byte blocks; a
// partial block at the end is padded with zeros.
class NellymoserStreamDecoder final : public StreamDecoder, private ByteSink {
public:
    // `noise` is the source's and must outlive the decoder.
    NellymoserStreamDecoder(PcmSink& sink, FlashSoundFormat format, NellymoserNoise& noise);

    bool FeedPacket(const SoundPacket& packet) override;

private:
    void Flush() override;
    void Append(std::span<const std::uint8_t> bytes) override;
    bool Failed() const override { return SinkFailed(); }

    PcmFormat pcm_;
    NellymoserDecoder decoder_;
};

// Speex: each packet one run of wideband frames, 16 kHz mono.
class SpeexStreamDecoder final : public StreamDecoder, private ByteSink {
public:
    explicit SpeexStreamDecoder(PcmSink& sink);

    bool FeedPacket(const SoundPacket& packet) override;

private:
    void Append(std::span<const std::uint8_t> bytes) override;
    bool Failed() const override { return SinkFailed(); }

    PcmFormat pcm_;
    SpeexDecoder decoder_;
};

} // namespace wavelory
