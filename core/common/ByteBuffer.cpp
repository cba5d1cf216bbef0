/*
 * Owns one malloc'd block, freed on destruction, move assignment, Release or a resize to zero; a
 * move hands the pointer over and leaves the source empty.
 */
#include "core/common/ByteBuffer.h"

#include <cstdlib>
#include <utility>

namespace wavelory {

ByteBuffer::~ByteBuffer()
{
    std::free(data_);
}

ByteBuffer::ByteBuffer(ByteBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr))
    , size_(std::exchange(other.size_, 0))
{
}

ByteBuffer& ByteBuffer::operator=(ByteBuffer&& other) noexcept
{
    if (this != &other) {
        std::free(data_);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

bool ByteBuffer::Resize(std::size_t size)
{
    if (size == 0) {
        Release();
        return true;
    }
    void* grown = std::realloc(data_, size);
    // realloc leaves the old block in place on failure, so the buffer stays as it was.
    if (grown == nullptr)
        return false;
    data_ = static_cast<std::uint8_t*>(grown);
    size_ = size;
    return true;
}

void ByteBuffer::Release()
{
    std::free(data_);
    data_ = nullptr;
    size_ = 0;
}

} // namespace wavelory
