/*
 * Builds one 256-entry table per G.711 law at compile time from the header's expansion functions,
 * so decoding costs one table read per code byte.
 */
#include "core/codecs/G711Decoder.h"

namespace wavelory {
namespace {

template <std::int16_t (*Expand)(std::uint8_t)> constexpr std::array<std::int16_t, 256> TableOf()
{
    std::array<std::int16_t, 256> table{};
    for (unsigned code = 0; code < table.size(); ++code)
        table[code] = Expand(static_cast<std::uint8_t>(code));
    return table;
}

// Constant-initialized, so neither table needs building at run time.
constexpr std::array<std::int16_t, 256> kALaw = TableOf<ExpandALaw>();
constexpr std::array<std::int16_t, 256> kMuLaw = TableOf<ExpandMuLaw>();

} // namespace

const std::array<std::int16_t, 256>& G711Table(G711Law law)
{
    return law == G711Law::ALaw ? kALaw : kMuLaw;
}

void ExpandG711(G711Law law, std::span<const std::uint8_t> codes, std::int16_t* samples)
{
    const std::array<std::int16_t, 256>& table = G711Table(law);
    // A uint8_t code always indexes within the 256 entries; `samples` needs room for codes.size()
    // values.
    for (const std::uint8_t code : codes)
        *samples++ = table[code];
}

} // namespace wavelory
