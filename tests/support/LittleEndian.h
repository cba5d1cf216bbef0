#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// Little-endian fields for the file images the tests build and inspect.
namespace wavelory::test {

using Bytes = std::vector<std::uint8_t>;

// The parts one after another.
inline Bytes Joined(const std::vector<Bytes>& parts)
{
    Bytes bytes;
    for (const Bytes& part : parts)
        bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
}

// `size` bytes that differ from their neighbours, so that a byte out of
// place shows.
inline Bytes Pattern(std::size_t size, std::uint8_t seed)
{
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
    return bytes;
}

inline void AppendU16(Bytes& out, std::uint16_t value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

inline void AppendU32(Bytes& out, std::uint32_t value)
{
    AppendU16(out, static_cast<std::uint16_t>(value));
    AppendU16(out, static_cast<std::uint16_t>(value >> 16));
}

// Four-letter ids such as "RIFF" or "FLV", without a terminator.
inline void AppendId(Bytes& out, std::string_view id)
{
    out.insert(out.end(), id.begin(), id.end());
}

inline std::uint16_t U16At(const Bytes& bytes, std::size_t offset)
{
    return static_cast<std::uint16_t>(bytes.at(offset) | bytes.at(offset + 1) << 8);
}

inline std::uint32_t U32At(const Bytes& bytes, std::size_t offset)
{
    return std::uint32_t{U16At(bytes, offset)} | std::uint32_t{U16At(bytes, offset + 2)} << 16;
}

} // namespace wavelory::test
