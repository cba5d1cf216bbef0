#pragma once

#include "core/common/BitReader.h"
#include "core/common/ByteBuffer.h"
#include "core/swf/SwfBodySource.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace wavelory {

// Reads a movie body front to back through a fixed window: little-endian
// fields, skips, and tag bodies held whole when asked. Positions count from
// the start of the file (the body's first byte is at the start given).
//
// Nothing is ever read beyond the data: a read the data ends inside takes
// what there is, stops the position at the end of the data and sets
// DataEnded(). Memory is the window plus the largest tag body held beyond
// it, and that buffer grows only as bytes arrive, so a tag that claims 4 GB
// in a short file costs what the file holds.
class SwfBodyCursor {
public:
    static constexpr std::size_t kWindowSize = 64 * 1024;

    SwfBodyCursor() = default;
    // Nothing when the window cannot be had.
    static std::optional<SwfBodyCursor> Create(
        std::unique_ptr<SwfBodySource> source, std::uint64_t start);

    std::uint64_t Position() const { return position_; }

    // Missing bytes of a field the data ends inside read as zero.
    std::uint8_t ReadU8() { return TakeField(1).ReadU8(); }
    std::uint16_t ReadU16() { return TakeField(2).ReadU16(); }
    std::uint32_t ReadU32() { return TakeField(4).ReadU32(); }
    // Reads and discards `count` bytes; false when the data ends first.
    bool Skip(std::uint64_t count);
    // The next `length` bytes, valid until the next call. Nothing when the
    // data ends first or memory for them cannot be had (Failed()).
    std::optional<std::span<const std::uint8_t>> ReadTagBody(std::uint64_t length);
    // Up to `count` (at most kWindowSize) next bytes without moving; fewer
    // only where the data ends.
    std::span<const std::uint8_t> Peek(std::size_t count);

    // A read asked for more than the data held.
    bool DataEnded() const { return dataEnded_; }
    // The data ended early because a read of the file failed, or a tag body
    // could not be held for want of memory.
    bool Failed() const { return memoryFailed_ || ReadFailed(); }
    bool MemoryFailed() const { return memoryFailed_; }
    bool ReadFailed() const { return source_ && source_->ReadFailed(); }
    // The system's error number of the failed read.
    int ReadError() const { return source_ ? source_->ReadError() : 0; }
    // The data ended early at damage in a compressed body.
    bool SourceDamaged() const { return source_ && source_->Damaged(); }
    // The bytes of buffer the cursor owns: the window and the held tag body.
    std::size_t HeldBytesCapacity() const;

private:
    SwfBodyCursor(std::unique_ptr<SwfBodySource> source, std::unique_ptr<std::uint8_t[]> window,
        std::uint64_t start);

    std::size_t Unread() const { return end_ - begin_; }
    void Consume(std::size_t count)
    {
        begin_ += count;
        position_ += count;
    }
    // The next `size` bytes, consumed, to read one field from: fewer where
    // the data ends, which sets DataEnded(). Inline for the common case of
    // a field already in the window, as tag headers are read per tag.
    BitReader TakeField(std::size_t size)
    {
        if (Unread() < size)
            return TakeFieldAfterRefill(size);
        const BitReader field(window_.get() + begin_, size);
        Consume(size);
        return field;
    }
    BitReader TakeFieldAfterRefill(std::size_t size);
    // Reads more of the body behind the unread bytes; false at its end.
    bool Refill();

    std::unique_ptr<SwfBodySource> source_;
    std::unique_ptr<std::uint8_t[]> window_;
    std::size_t begin_ = 0; // the unread bytes are window_[begin_, end_)
    std::size_t end_ = 0;
    std::uint64_t position_ = 0; // of window_[begin_]
    ByteBuffer held_; // tag bodies larger than the window
    bool sourceEnded_ = false;
    bool dataEnded_ = false;
    bool memoryFailed_ = false;
};

} // namespace wavelory
