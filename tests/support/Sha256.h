#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace wavelory::test {

// The SHA-256 digest of `bytes`, as 64 lowercase hex digits: what
// `sha256sum` prints for a file of those bytes.
std::string Sha256Hex(std::span<const std::uint8_t> bytes);

} // namespace wavelory::test
