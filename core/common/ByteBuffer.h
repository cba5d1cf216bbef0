#pragma once

#include <cstddef>
#include <cstdint>

namespace wavelory {

// An owned block of bytes that can grow without zero-filling and, for large
// blocks, without copying (realloc remaps the pages). Holds untrusted file
// contents, so every size change reports failure instead of throwing.
class ByteBuffer {
public:
    ByteBuffer() = default;
    ~ByteBuffer();
    ByteBuffer(ByteBuffer&& other) noexcept;
    ByteBuffer& operator=(ByteBuffer&& other) noexcept;
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;

    // Changes the size to exactly `size` bytes, keeping the first bytes.
    // New bytes are uninitialised. False, with the buffer unchanged, when
    // memory cannot be had.
    bool Resize(std::size_t size);
    void Release();

    std::uint8_t* data() { return data_; }
    const std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

private:
    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace wavelory
