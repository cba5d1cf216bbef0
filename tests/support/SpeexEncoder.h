#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace wavelory::test {

// Speex wideband packets of 16 kHz mono samples, made by libspeex's encoder:
// `framesPerPacket` frames of 320 samples each (the last frame padded with
// silence), each packet padded to whole bytes with the encoder's terminator.
// With `endCode`, every packet ends with an end-of-stream code before the
// padding, so that packets joined into one run still decode frame by frame.
struct SpeexPacketOptions {
    std::size_t framesPerPacket = 1;
    int quality = 8;
    bool endCode = false;
};
std::vector<std::vector<std::uint8_t>> EncodeSpeex(
    const std::vector<std::int16_t>& samples, const SpeexPacketOptions& options = {});

inline constexpr std::size_t kSpeexFrameSamples = 320;

} // namespace wavelory::test
