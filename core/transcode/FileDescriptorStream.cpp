/*
 * Adapts a File to TagLib's stream calls, reading and writing with positioned calls at its own
 * position_. It grows or shrinks the file in place by moving the file's tail in pieces of 1 MiB.
 * The first failed size query, read, write or truncate sets failed_. From then on reads return
 * empty, writes do nothing and the size reads as 0. TagLib is given the descriptor's /proc/self/fd
 * path as the name.
 */
#include "core/transcode/FileDescriptorStream.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace wavelory {
namespace {

// The piece of the file moved at a time when bytes are inserted or removed.
constexpr std::uint64_t kMoveChunk = std::uint64_t{1} << 20;

} // namespace

FileDescriptorStream::FileDescriptorStream(File& file)
    : file_(file)
    , name_("/proc/self/fd/" + std::to_string(file.Descriptor()))
{
}

std::uint64_t FileDescriptorStream::Size()
{
    if (failed_)
        return 0;
    const std::optional<std::uint64_t> size = file_.Size();
    failed_ = !size;
    return size.value_or(0);
}

TagLib::ByteVector FileDescriptorStream::readBlock(unsigned long length)
{
    // A length from a field of the file is never taken at its word: no more
    // is held than the file has.
    const std::uint64_t size = Size();
    // A position at or past the end gives an empty block.
    if (failed_ || position_ >= size || length == 0)
        return {};
    // Also capped at unsigned int, the size type of ByteVector. Example: asking for 1,000,000
    // bytes at position 900 of a 1000-byte file takes 100.
    const auto take = static_cast<unsigned int>(std::min<std::uint64_t>(
        {length, size - position_, std::numeric_limits<unsigned int>::max()}));
    TagLib::ByteVector block(take, '\0');
    const std::optional<std::size_t> read = file_.ReadAt(position_, block.data(), take);
    if (!read) {
        failed_ = true;
        return {};
    }
    // A short read shrinks the block to what actually came.
    block.resize(static_cast<unsigned int>(*read));
    position_ += *read;
    return block;
}

void FileDescriptorStream::writeBlock(const TagLib::ByteVector& data)
{
    if (failed_)
        return;
    if (!file_.WriteAt(position_, data.data(), data.size())) {
        failed_ = true;
        return;
    }
    position_ += data.size();
}

bool FileDescriptorStream::MoveTail(std::uint64_t from, std::uint64_t to)
{
    const std::uint64_t size = Size();
    // Nothing moves when `from` is at or past the end or equals `to`; the result then reports only
    // an earlier failure.
    if (failed_ || from >= size || from == to)
        return !failed_;
    const std::uint64_t count = size - from;
    std::vector<char> piece(static_cast<std::size_t>(std::min(count, kMoveChunk)));
    // Backwards when moving towards the end, so that nothing is overwritten
    // before it has moved.
    for (std::uint64_t done = 0; done < count;) {
        const std::uint64_t chunk = std::min(count - done, kMoveChunk);
        // Example: moving 3 MiB towards the end copies the pieces at offsets 2 MiB, 1 MiB, then 0;
        // moving towards the start goes 0, 1 MiB, then 2 MiB.
        const std::uint64_t at = to > from ? count - done - chunk : done;
        const std::optional<std::size_t> read =
            file_.ReadAt(from + at, piece.data(), static_cast<std::size_t>(chunk));
        if (!read || *read != chunk ||
            !file_.WriteAt(to + at, piece.data(), static_cast<std::size_t>(chunk))) {
            failed_ = true;
            return false;
        }
        done += chunk;
    }
    return true;
}

void FileDescriptorStream::insert(
    const TagLib::ByteVector& data, unsigned long start, unsigned long replace)
{
    if (failed_)
        return;
    const std::uint64_t end = std::uint64_t{start} + replace;
    // Example: start 10, replace 4 and 6 bytes of data move the tail from 14 to 16 before writing.
    // With 2 bytes of data, 2 bytes are cut out at 12 instead.
    if (data.size() > replace) {
        if (!MoveTail(end, std::uint64_t{start} + data.size()))
            return;
    } else if (data.size() < replace) {
        removeBlock(start + data.size(), replace - data.size());
    }
    // The new bytes are written over the range only after the tail has made room or closed up.
    seek(static_cast<long>(start));
    writeBlock(data);
}

void FileDescriptorStream::removeBlock(unsigned long start, unsigned long length)
{
    if (failed_ || length == 0)
        return;
    const std::uint64_t size = Size();
    if (failed_ || start >= size)
        return;
    // A removal that runs past the end stops at the end.
    const std::uint64_t removed = std::min<std::uint64_t>(length, size - start);
    // The file is truncated only after the tail has moved down, since truncating first would lose
    // the tail.
    if (MoveTail(start + removed, start) && !file_.Truncate(size - removed))
        failed_ = true;
}

void FileDescriptorStream::seek(long offset, Position p)
{
    std::int64_t base = 0;
    if (p == Current)
        base = static_cast<std::int64_t>(position_);
    else if (p == End)
        base = static_cast<std::int64_t>(Size());
    // An offset that lands before the start is clamped to 0.
    position_ = static_cast<std::uint64_t>(std::max<std::int64_t>(0, base + offset));
}

long FileDescriptorStream::tell() const
{
    return static_cast<long>(position_);
}

long FileDescriptorStream::length()
{
    return static_cast<long>(Size());
}

void FileDescriptorStream::truncate(long length)
{
    if (!failed_ && !file_.Truncate(static_cast<std::uint64_t>(std::max(0L, length))))
        failed_ = true;
}

} // namespace wavelory
