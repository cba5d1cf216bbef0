#include "core/transcode/FlacFrames.h"

#include "core/common/BitReader.h"

#include <array>

namespace wavelory {
namespace {

constexpr std::array<std::uint8_t, 256> MakeCrc8Table()
{
    std::array<std::uint8_t, 256> table{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        unsigned crc = byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80) != 0 ? (crc << 1) ^ 0x07 : crc << 1;
        table[byte] = static_cast<std::uint8_t>(crc);
    }
    return table;
}

constexpr std::array<std::uint16_t, 256> MakeCrc16Table()
{
    std::array<std::uint16_t, 256> table{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        unsigned crc = byte << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) != 0 ? (crc << 1) ^ 0x8005 : crc << 1;
        table[byte] = static_cast<std::uint16_t>(crc);
    }
    return table;
}

constexpr std::array<std::uint8_t, 256> kCrc8Table = MakeCrc8Table();
constexpr std::array<std::uint16_t, 256> kCrc16Table = MakeCrc16Table();

// The first frame number a fixed-blocksize frame cannot carry.
constexpr std::uint64_t kFrameNumberLimit = std::uint64_t{1} << 31;

// The number in the code UTF-8 uses for characters, stretched to 36 bits.
void AppendCodedNumber(std::uint64_t number, std::vector<std::uint8_t>& out)
{
    if (number < 0x80) {
        out.push_back(static_cast<std::uint8_t>(number));
        return;
    }
    // Bytes of L: 7 - L bits in the first, 6 in each of the others.
    unsigned length = 2;
    while (length < 7 && number >> (5 * length + 1) != 0)
        ++length;
    const unsigned shift = 6 * (length - 1);
    out.push_back(static_cast<std::uint8_t>((0xFF00u >> length) | (number >> shift)));
    for (unsigned at = shift; at > 0; at -= 6)
        out.push_back(static_cast<std::uint8_t>(0x80 | ((number >> (at - 6)) & 0x3F)));
}

// a·b modulo the CRC-16's polynomial, both residues of it.
std::uint16_t MultiplyModCrc16(std::uint16_t a, std::uint16_t b)
{
    unsigned product = 0;
    for (int bit = 15; bit >= 0; --bit) {
        product = (product & 0x8000) != 0 ? (product << 1) ^ 0x8005 : product << 1;
        if ((b >> bit & 1) != 0)
            product ^= a;
    }
    return static_cast<std::uint16_t>(product);
}

// What a CRC-16 register of `value` becomes over `bytes` zero bytes:
// value·x^(8·bytes) modulo the polynomial.
std::uint16_t Crc16OverZeros(std::uint16_t value, std::uint64_t bytes)
{
    std::uint16_t power = 1;
    std::uint16_t square = 0x0100; // x^8
    for (; bytes != 0; bytes >>= 1) {
        if ((bytes & 1) != 0)
            power = MultiplyModCrc16(power, square);
        square = MultiplyModCrc16(square, square);
    }
    return MultiplyModCrc16(value, power);
}

} // namespace

std::uint8_t FlacCrc8(std::span<const std::uint8_t> bytes)
{
    std::uint8_t crc = 0;
    for (const std::uint8_t byte : bytes)
        crc = kCrc8Table[crc ^ byte];
    return crc;
}

std::uint16_t FlacCrc16(std::uint16_t crc, std::span<const std::uint8_t> bytes)
{
    for (const std::uint8_t byte : bytes)
        crc = static_cast<std::uint16_t>((crc << 8) ^ kCrc16Table[(crc >> 8) ^ byte]);
    return crc;
}

std::optional<FlacFrameLayout> ReadFlacFrameLayout(std::span<const std::uint8_t> frame)
{
    BitReader reader(frame);
    // Sync code, a reserved 0 and the fixed-blocksize flag 0.
    if (reader.ReadU16BigEndian() != 0xFFF8)
        return std::nullopt;
    const unsigned sizes = reader.ReadU8();
    const unsigned blockSizeCode = sizes >> 4;
    const unsigned rateCode = sizes & 0x0F;
    if (blockSizeCode == 0 || rateCode == 0x0F)
        return std::nullopt;
    reader.ReadU8(); // channels and sample size

    FlacFrameLayout layout;
    const unsigned first = reader.ReadU8();
    unsigned more = 0; // bytes after the first
    if (first >= 0x80) {
        while (more < 7 && (first << (more + 1) & 0x80) != 0)
            ++more;
        // 10xxxxxx only continues a code; 0xFF starts none.
        if (more == 0 || more == 7)
            return std::nullopt;
    }
    layout.number = first & (0x7Fu >> more);
    for (unsigned i = 0; i < more; ++i) {
        const unsigned next = reader.ReadU8();
        if ((next & 0xC0) != 0x80)
            return std::nullopt;
        layout.number = layout.number << 6 | (next & 0x3F);
    }
    layout.numberEnd = reader.Position();

    // A block size or a rate the codes do not name follows the number.
    if (blockSizeCode == 6 || blockSizeCode == 7)
        reader.SkipBytes(blockSizeCode - 5);
    if (rateCode == 12)
        reader.SkipBytes(1);
    else if (rateCode == 13 || rateCode == 14)
        reader.SkipBytes(2);
    layout.headerEnd = reader.Position();
    // The CRC-8 and the CRC-16 must follow.
    if (reader.Overran() || reader.BytesRemaining() < 3)
        return std::nullopt;
    return layout;
}

bool AppendRenumberedFlacFrame(
    std::span<const std::uint8_t> frame, std::uint64_t number, std::vector<std::uint8_t>& out)
{
    const std::optional<FlacFrameLayout> layout = ReadFlacFrameLayout(frame);
    if (!layout || number >= kFrameNumberLimit)
        return false;
    const std::size_t start = out.size();
    out.insert(out.end(), frame.begin(), frame.begin() + 4);
    AppendCodedNumber(number, out);
    out.insert(out.end(), frame.begin() + static_cast<std::ptrdiff_t>(layout->numberEnd),
        frame.begin() + static_cast<std::ptrdiff_t>(layout->headerEnd));
    out.push_back(FlacCrc8(std::span(out).subspan(start)));
    // The CRC-16 is linear in its register: the frame's own, corrected by
    // how the new header's register differs from the old one's over the
    // rest, costs the headers alone where a new sum would cost the frame.
    const std::size_t bodyAt = layout->headerEnd + 1;
    const std::uint16_t oldHeader = FlacCrc16(0, frame.first(bodyAt));
    const std::uint16_t newHeader = FlacCrc16(0, std::span(out).subspan(start));
    const auto oldCrc = static_cast<std::uint16_t>(frame[frame.size() - 2] << 8 | frame.back());
    const auto crc = static_cast<std::uint16_t>(
        oldCrc ^ Crc16OverZeros(oldHeader ^ newHeader, frame.size() - bodyAt - 2));
    out.insert(out.end(), frame.begin() + static_cast<std::ptrdiff_t>(bodyAt), frame.end() - 2);
    out.push_back(static_cast<std::uint8_t>(crc >> 8));
    out.push_back(static_cast<std::uint8_t>(crc));
    return true;
}

} // namespace wavelory
