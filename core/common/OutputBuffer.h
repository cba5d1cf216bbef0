#pragma once

#include "core/common/ByteSink.h"
#include "core/common/File.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace wavelory {

// Gathers many small appends to a file into a few large writes. Bytes can be
// copied in, or produced in place (Reserve, then Commit) by a decoder.
// Write failures are remembered, not reported per call.
class OutputBuffer final : public ByteSink {
public:
    static constexpr std::size_t kDefaultCapacity = std::size_t{256} << 10;

    // `file` must outlive the buffer; nothing is written before a flush, and
    // no memory is taken before the first append.
    explicit OutputBuffer(File& file, std::size_t capacity = kDefaultCapacity);
    ~OutputBuffer() override;
    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;

    void Append(const std::uint8_t* data, std::size_t size);
    void Append(std::span<const std::uint8_t> bytes) override
    {
        Append(bytes.data(), bytes.size());
    }
    // Room for `size` bytes at the end of the pending data, valid until the
    // next call; the buffer grows when one reservation exceeds its capacity.
    std::uint8_t* Reserve(std::size_t size);
    // Keeps `size` bytes of the last reservation.
    void Commit(std::size_t size) { pending_ += size; }
    // Writes the pending bytes.
    void Flush();

    bool Failed() const override { return writeFailed_; }

private:
    File& file_;
    std::size_t capacity_;
    std::vector<std::uint8_t> bytes_;
    std::size_t pending_ = 0;
    bool writeFailed_ = false;
};

} // namespace wavelory
