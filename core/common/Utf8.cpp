/*
 * Checks one multi-byte UTF-8 sequence: the lead byte fixes its length, the following bytes must
 * be continuation bytes, and the decoded value is then range-checked.
 */
#include "core/common/Utf8.h"

#include <cstdint>

namespace wavelory {

std::size_t Utf8SequenceLength(std::string_view text, std::size_t at)
{
    const auto byte = [&](std::size_t i) {
        return static_cast<unsigned char>(text[i]);
    };
    const unsigned char lead = byte(at);
    const std::size_t length = lead >= 0xC2 && lead <= 0xDF ? 2
        : lead >= 0xE0 && lead <= 0xEF                      ? 3
        : lead >= 0xF0 && lead <= 0xF4                      ? 4
                                                            : 0;
    if (length == 0 || text.size() - at < length)
        return 0;
    // 0x7F >> length keeps the lead's payload bits: 0x0F for a three-byte lead, so lead 0xE2
    // contributes 2.
    std::uint32_t code = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(at + k) & 0xC0) != 0x80)
            return 0;
        code = code << 6 | (byte(at + k) & 0x3F);
    }
    constexpr std::uint32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    // For example, E0 80 80 decodes to 0, which is below 0x800, so it is overlong and refused.
    if (code < kShortest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

} // namespace wavelory
