#pragma once

#include "core/common/ByteSink.h"

#include <cstdint>
#include <span>
#include <vector>

namespace wavelory::test {

// Keeps every byte a codec writes, in memory.
class MemoryByteSink final : public ByteSink {
public:
    void Append(std::span<const std::uint8_t> data) override
    {
        bytes.insert(bytes.end(), data.begin(), data.end());
    }
    bool Failed() const override { return false; }

    std::vector<std::uint8_t> bytes;
};

} // namespace wavelory::test
