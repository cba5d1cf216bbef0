#pragma once

#include "core/common/BitSource.h"

#include <cstddef>
#include <cstdint>

namespace wavelory {

// Decodes Flash ADPCM (sound format 1 of SWF and FLV) into interleaved PCM,
// left before right: 16-bit signed little-endian samples, or unsigned bytes.
//
// The stream is a 2-bit code size (2 to 5 bits per code) followed by packets
// of 4096 frames: a header frame carrying each channel's first sample and
// step index, then 4095 frames of codes. The decoder keeps its place between
// calls, so any length can be decoded in bounded chunks into a fixed buffer;
// a file's claimed length never sizes an allocation here.
//
// Two ways to find the end of a stream:
// - DecodeFrames: a known frame count (a DefineSound sample count), never
//   beyond what the data holds, since a hostile file may claim billions;
// - DecodeUntilEnd: until the data runs out (FLV audio tags carry no count).
//   It stops after the frame during which the last byte was loaded, so
//   codes left unread in that byte are dropped, and a final frame cut short
//   by the end decodes with zero bits.
class AdpcmDecoder {
public:
    static constexpr unsigned kFramesPerPacket = 4096;

    // `source` is positioned at the code-size field and must outlive the
    // decoder; nothing is read until the first decode.
    AdpcmDecoder(BitSource& source, bool stereo, bool sixteenBit);

    unsigned Channels() const { return channels_; }
    unsigned BytesPerFrame() const { return channels_ * (sixteenBit_ ? 2 : 1); }

    // Decodes up to `maxFrames` further frames into `out`, which has room for
    // maxFrames * BytesPerFrame() bytes. Stops early, rather than decode zero
    // bits, at the first frame not wholly inside the data the source has
    // left. Returns the bytes written; 0 and nothing read when `maxFrames` is
    // 0 or `out` is null.
    std::size_t DecodeFrames(std::size_t maxFrames, std::uint8_t* out);
    // Decodes frames until the source's data ends, at most `maxFrames` of
    // them; call again for more. Same buffer contract and result as
    // DecodeFrames.
    std::size_t DecodeUntilEnd(std::size_t maxFrames, std::uint8_t* out);

    // True once a decode call has found that the data holds no further frame
    // under its own stopping rule; false before any call that read data.
    bool Finished() const { return finished_; }
    std::uint64_t FramesDecoded() const { return framesDecoded_; }

private:
    struct Fit {
        std::size_t frames;
        std::uint64_t bits;
    };
    using BatchFn = void (AdpcmDecoder::*)(std::size_t frames, std::uint8_t* out);

    // Frames from the current one whose bits all fit within `limitBits`, at
    // most `cap`, and the bits they take.
    Fit FitFrames(std::uint64_t limitBits, std::size_t cap) const;
    std::uint64_t NextFrameBits() const;
    void ReadCodeSize();
    // Decodes `frames` frames, reading exactly their bits from the source.
    template <unsigned CodeBits, unsigned Channels, bool SixteenBit>
    void DecodeBatch(std::size_t frames, std::uint8_t* out);

    BitSource& source_;
    unsigned channels_;
    bool sixteenBit_;
    unsigned headerBits_; // bits of a packet header frame
    unsigned codeBits_ = 0; // 0 until the code-size field is read
    BatchFn batch_ = nullptr;
    std::int32_t predictor_[2] = {};
    // Each channel's step index, premultiplied by the codes per index so it
    // addresses its row of the delta table directly.
    std::int32_t row_[2] = {};
    std::uint64_t framesDecoded_ = 0;
    bool finished_ = false;
};

// Decodes `frameCount` frames, or fewer when the data ends first, into `out`
// (room for frameCount frames). Returns the bytes written.
std::size_t DecodeAdpcm(
    BitSource& source, bool stereo, bool sixteenBit, std::size_t frameCount, std::uint8_t* out);

// Decodes until the data ends, at most `maxFrames` frames, into `out` (room
// for maxFrames frames). Returns the bytes written.
std::size_t DecodeAdpcmUntilEnd(
    BitSource& source, bool stereo, bool sixteenBit, std::size_t maxFrames, std::uint8_t* out);

} // namespace wavelory
