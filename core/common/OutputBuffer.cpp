/*
 * Gathers appends in a vector that is allocated on first use and written through File in one call
 * per flush. The destructor flushes whatever is left.
 */
#include "core/common/OutputBuffer.h"

#include <algorithm>
#include <cstring>

namespace wavelory {

OutputBuffer::OutputBuffer(File& file, std::size_t capacity)
    : file_(file)
    , capacity_(capacity)
{
}

OutputBuffer::~OutputBuffer()
{
    Flush();
}

void OutputBuffer::Append(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return;
    // Large blocks skip the copy.
    if (size >= capacity_) {
        // Pending bytes are written first, so the file keeps the order of the appends.
        Flush();
        if (!file_.Write(data, size))
            writeFailed_ = true;
        return;
    }
    std::memcpy(Reserve(size), data, size);
    Commit(size);
}

std::uint8_t* OutputBuffer::Reserve(std::size_t size)
{
    // A reservation that does not fit after the pending bytes causes a flush. The vector is then
    // resized only when it is too small, to at least the capacity, so the first call allocates.
    if (bytes_.size() - pending_ < size) {
        Flush();
        if (bytes_.size() < size)
            bytes_.resize(std::max(size, capacity_));
    }
    return bytes_.data() + pending_;
}

void OutputBuffer::Flush()
{
    if (pending_ == 0)
        return;
    if (!file_.Write(bytes_.data(), pending_))
        writeFailed_ = true;
    // Cleared even after a failed write: those bytes are dropped, and only the flag remembers the
    // failure.
    pending_ = 0;
}

} // namespace wavelory
