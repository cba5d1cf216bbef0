/*
 * Serves a movie body from a 64 KiB window that Refill tops up from the source. Fields, peeks and
 * skips read from the window, and tag bodies larger than it are copied into a buffer that grows as
 * bytes arrive. The end of the data and a failed allocation are kept as flags for the caller to
 * inspect.
 */
#include "core/swf/SwfBodyCursor.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace wavelory {

std::optional<SwfBodyCursor> SwfBodyCursor::Create(
    std::unique_ptr<SwfBodySource> source, std::uint64_t start)
{
    std::unique_ptr<std::uint8_t[]> window(new (std::nothrow) std::uint8_t[kWindowSize]);
    if (!source || !window)
        return std::nullopt;
    return SwfBodyCursor(std::move(source), std::move(window), start);
}

SwfBodyCursor::SwfBodyCursor(std::unique_ptr<SwfBodySource> source,
    std::unique_ptr<std::uint8_t[]> window, std::uint64_t start)
    : source_(std::move(source))
    , window_(std::move(window))
    , position_(start)
{
}

bool SwfBodyCursor::Refill()
{
    if (sourceEnded_ || !source_)
        return false;
    const std::size_t unread = Unread();
    // The unread tail is moved to the front to make room: with begin 60000 and end 65536, 5536
    // bytes move and up to 60000 are read behind them.
    if (begin_ != 0) {
        std::memmove(window_.get(), window_.get() + begin_, unread);
        begin_ = 0;
        end_ = unread;
    }
    const std::size_t got = source_->Read(window_.get() + end_, kWindowSize - end_);
    // A read of nothing marks the source ended for good, so callers refill only when the window
    // has room; a zero-sized request would end it too.
    if (got == 0) {
        sourceEnded_ = true;
        return false;
    }
    end_ += got;
    return true;
}

std::span<const std::uint8_t> SwfBodyCursor::Peek(std::size_t count)
{
    count = std::min(count, kWindowSize);
    while (Unread() < count && Refill()) { }
    return {window_.get() + begin_, std::min(count, Unread())};
}

BitReader SwfBodyCursor::TakeFieldAfterRefill(std::size_t size)
{
    const std::span<const std::uint8_t> bytes = Peek(size);
    Consume(bytes.size());
    if (bytes.size() < size)
        dataEnded_ = true;
    return BitReader(bytes);
}

bool SwfBodyCursor::Skip(std::uint64_t count)
{
    while (count > 0) {
        if (Unread() == 0 && !Refill()) {
            dataEnded_ = true;
            return false;
        }
        const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(count, Unread()));
        Consume(take);
        count -= take;
    }
    return true;
}

std::optional<std::span<const std::uint8_t>> SwfBodyCursor::ReadTagBody(std::uint64_t length)
{
    if (length <= kWindowSize) {
        // Served from the window itself: no copy.
        const std::size_t size = static_cast<std::size_t>(length);
        // The span points into the window and stays valid only until a later refill moves its
        // bytes.
        const std::span<const std::uint8_t> bytes = Peek(size);
        if (bytes.size() < size) {
            Consume(bytes.size());
            dataEnded_ = true;
            return std::nullopt;
        }
        Consume(size);
        return bytes;
    }
    std::uint64_t size = 0;
    while (size < length) {
        if (Unread() == 0 && !Refill()) {
            dataEnded_ = true;
            return std::nullopt;
        }
        const std::size_t take =
            static_cast<std::size_t>(std::min<std::uint64_t>(length - size, Unread()));
        if (size + take > held_.size()) {
            // Doubling keeps the copies few; the claimed length only caps
            // the growth, the bytes that came decide it.
            const std::uint64_t capacity = std::min(
                length, std::max<std::uint64_t>(size + take, 2 * std::uint64_t{held_.size()}));
            // Example: with held_ empty and 64 KiB arriving per refill, a claimed 10 MB body in a
            // file that ends after 100 KiB grows held_ to 64 KiB, then to 128 KiB, and no further.
            if (capacity > SIZE_MAX || !held_.Resize(static_cast<std::size_t>(capacity))) {
                memoryFailed_ = true;
                return std::nullopt;
            }
        }
        std::memcpy(held_.data() + size, window_.get() + begin_, take);
        Consume(take);
        size += take;
    }
    return std::span<const std::uint8_t>(held_.data(), static_cast<std::size_t>(length));
}

std::size_t SwfBodyCursor::HeldBytesCapacity() const
{
    // The window counts only once allocated, since a default-constructed cursor has none.
    return (window_ ? kWindowSize : 0) + held_.size();
}

} // namespace wavelory
