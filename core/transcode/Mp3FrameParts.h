#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace wavelory {

// A layer III frame holds its header and side information, then a slot of
// main data; through the bit reservoir a frame's own main data may begin in
// the slots of the frames before it (main_data_begin bytes back). Frames
// cut from one encode and joined to those of another would point back at
// bytes that are not there, so the frames of encodes to be joined are taken
// apart (UnpackMp3Frames) and laid out again (Mp3FramePacker).

// One frame taken apart: where its own main data lies in the stream's
// MainData().
struct Mp3FramePart {
    std::uint32_t header = 0; // the four header bytes, big-endian
    std::array<std::uint8_t, 32> side{}; // side information
    std::uint8_t sideSize = 0; // 9, 17 or 32 bytes
    std::uint32_t dataOffset = 0;
    std::uint32_t dataSize = 0; // the bytes its Huffman data needs, no stuffing
};

struct Mp3FrameParts {
    std::vector<Mp3FramePart> frames;
    std::vector<std::uint8_t> mainData; // every kept frame's, one after another

    std::span<const std::uint8_t> DataOf(const Mp3FramePart& frame) const
    {
        return std::span(mainData).subspan(frame.dataOffset, frame.dataSize);
    }
};

// Frames `first` to `first + count` (as many as there are) of a stream of
// layer III frames without checksums, as LAME writes it from its start: the
// main data of the first frame begins in its own slot. Nothing when the
// bytes are not such a stream or a frame's main data lies outside the
// stream's slots.
std::optional<Mp3FrameParts> UnpackMp3Frames(
    std::span<const std::uint8_t> stream, std::size_t first, std::size_t count);

// Lays frames taken apart out again as one constant-bitrate stream: each
// frame's main data as early as the bytes before it and main_data_begin's
// range allow, the padding bits spread so that the stream keeps its
// bitrate, the unused bytes zero. The frames keep their own header fields
// but the bitrate and padding, and their side information but
// main_data_begin. A frame whose data cannot be reached in time (a join
// where the frames before left less room than the encoder they came from
// had) is given the next bitrate that holds it, so no frame is ever lost.
class Mp3FramePacker {
public:
    // Frames of MPEG version 1 (1152 samples, main_data_begin up to 511) or
    // 2 and 2.5 (576, up to 255) at `sampleRate` and `kbps`.
    Mp3FramePacker(bool mpeg1, std::uint32_t sampleRate, int kbps);

    // False when no bitrate holds the frame (never for LAME's frames).
    bool Add(const Mp3FramePart& frame, std::span<const std::uint8_t> data);
    // Completes the frames still waiting for the data of later ones.
    void Finish();
    // The bytes of the frames completed since the last call.
    std::vector<std::uint8_t> Take();

    std::uint64_t Frames() const { return frames_; }
    // Frames given a higher bitrate than the stream's.
    std::uint64_t RaisedFrames() const { return raised_; }

private:
    struct Pending {
        std::uint32_t header;
        std::array<std::uint8_t, 32> side;
        std::uint8_t sideSize;
        std::uint64_t slotStart; // in the main data stream
        std::uint32_t slotSize;
    };

    std::uint32_t FrameBytes(unsigned bitrateIndex) const;
    void Emit(const Pending& frame);
    void EmitComplete();

    bool mpeg1_;
    std::uint32_t sampleRate_;
    unsigned bitrateIndex_;
    std::uint64_t frames_ = 0;
    std::uint64_t raised_ = 0;
    std::uint64_t free_ = 0; // where the main data stream has room
    std::uint64_t nextSlot_ = 0; // where the next frame's slot begins
    std::uint64_t slotsBase_ = 0; // the stream position of slots_[0]
    std::vector<std::uint8_t> slots_; // of the frames not yet emitted
    std::vector<Pending> pending_;
    std::vector<std::uint8_t> out_;
};

} // namespace wavelory
