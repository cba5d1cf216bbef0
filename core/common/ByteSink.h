#pragma once

#include <cstdint>
#include <span>

namespace wavelory {

// Where the bytes of an output go as they are made: a file, an encoder, a
// buffer in a test. A sink that cannot keep bytes remembers it (Failed) rather
// than report it per call, so a decoder's inner loop never checks.
class ByteSink {
public:
    virtual ~ByteSink() = default;

    virtual void Append(std::span<const std::uint8_t> bytes) = 0;
    virtual bool Failed() const = 0;
};

} // namespace wavelory
