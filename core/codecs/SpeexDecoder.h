#pragma once

#include "core/common/ByteSink.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace wavelory {

// Turns Speex packets (wideband, as Flash writes them) into 16-bit
// little-endian mono samples at 16 kHz for a sink, through libspeex. The
// decoder's state runs on from packet to packet; each packet's bits are read
// afresh, so a damaged packet costs only itself.
class SpeexDecoder {
public:
    static constexpr std::uint32_t kSampleRate = 16000;

    // `output` may be null: frames are then decoded and discarded. It must
    // outlive the decoder.
    explicit SpeexDecoder(ByteSink* output);
    ~SpeexDecoder();
    SpeexDecoder(const SpeexDecoder&) = delete;
    SpeexDecoder& operator=(const SpeexDecoder&) = delete;

    // Whether libspeex gave a decoder; one it did not decodes nothing.
    bool Ready() const { return state_ != nullptr; }
    // Samples per frame: 320 (20 ms); 0 when not ready.
    std::size_t FrameSamples() const { return samples_.size(); }

    // Decodes the frames of one packet, one after the other, until its bits
    // run out (less than a byte left is padding) or a frame does not decode,
    // which ends the packet. After an end-of-stream code the frames go on
    // from the next whole byte. Returns the frames written.
    std::size_t DecodePacket(std::span<const std::uint8_t> packet);

private:
    struct State;

    // Decodes the frames of `bytes`, adding them to `frames`. When an
    // end-of-stream code stopped it, the whole bytes it took up to there;
    // else nothing.
    std::optional<std::size_t> DecodeRun(std::span<const std::uint8_t> bytes, std::size_t& frames);

    ByteSink* output_;
    std::unique_ptr<State> state_;
    std::vector<std::int16_t> samples_; // one frame
};

} // namespace wavelory
