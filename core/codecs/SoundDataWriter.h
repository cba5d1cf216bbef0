#pragma once

#include "core/codecs/FlashSoundFormat.h"
#include "core/codecs/NellymoserDecoder.h"
#include "core/codecs/SpeexDecoder.h"
#include "core/common/BitSource.h"
#include "core/common/ByteSink.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace wavelory {

// The data of one Flash sound (a SWF event sound or stream, or the audio of
// an FLV file) turned into the bytes of its output, for a sink: compressed
// data copied as it comes (MP3, framed AAC), or PCM as a WAV file holds it:
// uncompressed samples copied, ADPCM and G.711 decoded, Nellymoser and Speex
// fed to a decoder. PCM stops at what a WAV file's 32-bit sizes can
// describe; the rest of a longer sound is dropped rather than cut off
// afterwards.
class SoundDataWriter {
public:
    // `pcmFormat` is the format of a sound that yields PCM (YieldsWav);
    // nothing copies the bytes as they come. `noise`, the source's, is
    // needed for Nellymoser only. Both must outlive the writer.
    SoundDataWriter(ByteSink& sink, std::optional<FlashSoundFormat> pcmFormat,
        NellymoserNoise* noise = nullptr);
    ~SoundDataWriter();
    SoundDataWriter(const SoundDataWriter&) = delete;
    SoundDataWriter& operator=(const SoundDataWriter&) = delete;

    // MP3 frames or uncompressed samples.
    void AppendBytes(std::span<const std::uint8_t> bytes);
    // Decodes up to `frames` frames of the ADPCM data that `source` holds
    // from its position, a bounded chunk at a time, whatever the count
    // claims; stops early where the data ends.
    void AppendAdpcm(BitSource& source, std::uint32_t frames);
    // Decodes the ADPCM data that `source` holds from its position until it
    // runs out (a stream with no frame count), a bounded chunk at a time.
    void AppendAdpcmUntilEnd(BitSource& source);
    void AppendNellymoser(std::span<const std::uint8_t> bytes);
    // G.711 codes of the sound's law, one per sample.
    void AppendG711(std::span<const std::uint8_t> codes);
    // One Speex packet (see SpeexDecoder::DecodePacket).
    void AppendSpeex(std::span<const std::uint8_t> packet);
    // Hands on what a decoder still holds; nothing is appended after it.
    void Finish();

private:
    // What a decoder writes, held to the room left.
    class Limited final : public ByteSink {
    public:
        explicit Limited(SoundDataWriter& writer)
            : writer_(writer)
        {
        }
        void Append(std::span<const std::uint8_t> bytes) override { writer_.AppendBytes(bytes); }
        bool Failed() const override { return writer_.sink_.Failed(); }

    private:
        SoundDataWriter& writer_;
    };

    ByteSink& sink_;
    std::optional<FlashSoundFormat> pcmFormat_; // nothing for a copy
    std::uint64_t room_; // bytes that may still be appended
    std::vector<std::uint8_t> chunk_; // decoded ADPCM on its way out
    std::vector<std::int16_t> samples_; // expanded G.711 on its way out
    std::optional<NellymoserDecoder> decoder_;
    Limited limited_;
    std::optional<SpeexDecoder> speex_;
    bool finished_ = false;
};

} // namespace wavelory
