#pragma once

#include "core/common/ByteBuffer.h"
#include "core/common/File.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace wavelory {

// Reads a file front to back without holding it whole: a requested range is
// served from the bytes read last when they hold it, else read with one call
// that starts at the range and takes at least a read's worth. Ranges that
// are never asked for (the video of a video file) are mostly never read.
// Memory is one read, or the largest range asked for when that is larger.
class FileWindow {
public:
    static constexpr std::size_t kDefaultRead = std::size_t{1} << 20;

    explicit FileWindow(std::size_t readSize = kDefaultRead)
        : readSize_(readSize)
    {
    }

    // Reads `file`, whose size is taken to be `size`.
    void Attach(File file, std::uint64_t size);
    // Closes the file and frees the bytes.
    void Release();

    // The `length` bytes at `offset`, valid until the next call; nothing when
    // the file does not hold them all, a read fails or memory runs out.
    std::optional<std::span<const std::uint8_t>> Bytes(std::uint64_t offset, std::size_t length);

    std::uint64_t size() const { return size_; }
    // Why the last Bytes gave nothing: the system's error number of a failed
    // read, ENOMEM when memory ran out, 0 when the file held fewer bytes
    // than its size said (it shrank while being read).
    int Error() const { return error_; }

private:
    File file_;
    std::uint64_t size_ = 0;
    std::size_t readSize_;
    ByteBuffer bytes_;
    std::uint64_t start_ = 0; // file offset of bytes_[0]
    std::size_t held_ = 0; // valid bytes in bytes_
    int error_ = 0;
};

} // namespace wavelory
