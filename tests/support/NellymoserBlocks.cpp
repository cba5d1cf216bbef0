/*
 * Builds Nellymoser test input. NellymoserBlockWriter packs fields least significant bit first
 * into its own copy of a block. RandomNellymoserBytes fills a buffer from a seeded Mersenne
 * Twister. AudibleNellymoserBlocks takes such a buffer and overwrites each whole block's level
 * header with fields drawn from a second generator, so the same size and seed always give the same
 * bytes.
 */
#include "tests/support/NellymoserBlocks.h"

#include "core/codecs/NellymoserTables.h"

#include <algorithm>
#include <random>
#include <utility>

namespace wavelory::test {

NellymoserBlockWriter::NellymoserBlockWriter(std::vector<std::uint8_t> block)
    : block_(std::move(block))
{
}

NellymoserBlockWriter& NellymoserBlockWriter::Field(unsigned value, unsigned bits)
{
    for (unsigned i = 0; i < bits; ++i, ++position_) {
        // Writes bit position_ % 8 of byte position_ / 8, so the first field starts at bit 0 of
        // byte 0; at() throws std::out_of_range when a field runs past the block.
        const auto mask = static_cast<std::uint8_t>(1u << (position_ % 8));
        std::uint8_t& byte = block_.at(position_ / 8);
        byte = static_cast<std::uint8_t>(((value >> i) & 1u) ? byte | mask : byte & ~mask);
    }
    return *this;
}

std::vector<std::uint8_t> RandomNellymoserBytes(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<std::uint8_t> bytes(size);
    for (auto& byte : bytes)
        byte = static_cast<std::uint8_t>(random());
    return bytes;
}

std::vector<std::uint8_t> AudibleNellymoserBlocks(std::size_t size, unsigned seed)
{
    using namespace nellymoser;
    constexpr float kLoudest = 30000;
    constexpr unsigned kLoudestFirst = 60; // 28463
    // Seeded one higher than the byte generator, so the level choices do not replay the byte
    // sequence.
    std::mt19937 random(seed + 1);
    std::vector<std::uint8_t> bytes = RandomNellymoserBytes(size, seed);
    for (std::size_t at = 0; at + kBlockBytes <= size; at += kBlockBytes) {
        const auto begin = bytes.begin() + static_cast<std::ptrdiff_t>(at);
        NellymoserBlockWriter writer({begin, begin + kBlockBytes});
        unsigned index = random() % (kLoudestFirst + 1);
        float level = kInitialLevels[index];
        writer.Field(index, kFirstLevelBits);
        for (std::size_t band = 1; band < kBands; ++band) {
            do
                index = random() % 32;
            while (level + kLevelDeltas[index] > kLoudest);
            level += kLevelDeltas[index];
            writer.Field(index, kLevelDeltaBits);
        }
        std::copy(writer.Block().begin(), writer.Block().end(), begin);
    }
    return bytes;
}

} // namespace wavelory::test
