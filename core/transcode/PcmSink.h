#pragma once

#include "core/common/SoundRecords.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace wavelory {

// The PCM a decoder hands on: interleaved frames, fixed for the whole sound.
struct PcmFormat {
    std::uint32_t sampleRate = 0;
    unsigned channels = 0; // 1 or more
    unsigned bitsPerSample = 16; // 16: signed, little-endian; 8: unsigned, centred at 128

    std::size_t FrameBytes() const { return std::size_t{channels} * (bitsPerSample / 8); }
    bool operator==(const PcmFormat&) const = default;
};

// What a sink put into its file, as a reader of the file finds it: frames
// at the file's own rate. Counted by the sink as it writes, never read back.
struct WrittenSound {
    OutputFormat format = OutputFormat::Wav;
    std::uint32_t sampleRate = 0;
    std::uint16_t channels = 0;
    std::uint16_t bitsPerSample = 0; // 16 for what decodes to 16-bit PCM
    std::uint64_t frames = 0;
    // What went otherwise than asked, in one sentence; empty when nothing did.
    std::string warning;
};

// Where the decoders of the pipeline put one sound's PCM: Begin once, Write
// any number of times, Finish once. A sink that has failed stays failed:
// every later call returns false.
class PcmSink {
public:
    virtual ~PcmSink() = default;

    // False when the sink cannot take `format` or cannot start its output.
    virtual bool Begin(const PcmFormat& format) = 0;
    // Whole frames of the format given to Begin, interleaved, in a buffer of
    // any alignment.
    virtual bool Write(std::span<const std::uint8_t> frames) = 0;
    // Ends the output; false when this or anything before it failed.
    virtual bool Finish() = 0;
    // What the output holds; meaningful once Finish has succeeded.
    virtual WrittenSound Written() const = 0;
};

} // namespace wavelory
