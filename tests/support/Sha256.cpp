/*
 * Forwards to the program's own SHA-256 hex routine for tests.
 */
#include "tests/support/Sha256.h"

#include "core/common/Sha256.h"

namespace wavelory::test {

std::string Sha256Hex(std::span<const std::uint8_t> bytes)
{
    return wavelory::Sha256Hex(bytes);
}

} // namespace wavelory::test
