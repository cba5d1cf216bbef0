#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace wavelory {

// The frames of a FLAC stream of fixed-size blocks, as the FLAC output joins
// segments encoded apart: a frame's header carries its number (the index of
// its block) in a variable-length code, a CRC-8 ends the header and a
// CRC-16 ends the frame.

// CRC-8 of frame headers: polynomial 0x07, start 0.
std::uint8_t FlacCrc8(std::span<const std::uint8_t> bytes);
// CRC-16 of whole frames: polynomial 0x8005, not reflected, carried on from
// `crc` (0 to start).
std::uint16_t FlacCrc16(std::uint16_t crc, std::span<const std::uint8_t> bytes);

// Where the parts of a frame's header lie, counted from the frame's start.
struct FlacFrameLayout {
    std::uint64_t number = 0;
    std::size_t numberEnd = 0; // the number's code starts at byte 4
    std::size_t headerEnd = 0; // where the CRC-8 byte lies
};

// Nothing unless `frame` starts with the header of a fixed-blocksize frame
// and is long enough to hold it and both CRCs. Reads nothing outside it.
std::optional<FlacFrameLayout> ReadFlacFrameLayout(std::span<const std::uint8_t> frame);

// Appends `frame` to `out` numbered `number` instead, both CRCs made anew;
// the CRC-16 from the frame's own, so a frame that was whole stays whole.
// False, appending nothing, when `frame` has no layout or `number` is
// beyond what a fixed-blocksize frame can carry (31 bits).
bool AppendRenumberedFlacFrame(
    std::span<const std::uint8_t> frame, std::uint64_t number, std::vector<std::uint8_t>& out);

} // namespace wavelory
