#pragma once

#include "core/common/File.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace wavelory {

// SHA-256 (FIPS 180-4) of a message given in pieces of any size.
class Sha256 {
public:
    Sha256();

    void Update(std::span<const std::uint8_t> bytes);
    // The digest as 64 lower-case hex digits, what `sha256sum` prints. Ends
    // the message: call Reset before hashing another.
    std::string Final();
    void Reset();

private:
    void Compress(const std::uint8_t* block);

    std::array<std::uint32_t, 8> state_;
    std::array<std::uint8_t, 64> block_{};
    std::size_t blockUsed_ = 0;
    std::uint64_t length_ = 0; // bytes of the message so far
};

// The SHA-256 of `bytes`, as Sha256::Final gives it.
std::string Sha256Hex(std::span<const std::uint8_t> bytes);

// The SHA-256 of the whole of an open file, read from its start in large
// pieces; the current offset is left alone. Nothing when a read fails (the
// file's Error() tells why).
std::optional<std::string> Sha256OfFile(File& file);

} // namespace wavelory
