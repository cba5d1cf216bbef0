/*
 * Encodes 16-bit mono samples into Speex wideband packets with libspeex. Samples are cut into
 * 320-sample frames, and framesPerPacket frames share one SpeexBits buffer per packet. Each packet
 * gets an optional end code and the terminator before it is written out. Only the bit buffer is
 * reset per packet; the encoder state runs on across packets.
 */
#include "tests/support/SpeexEncoder.h"

#include <algorithm>
#include <speex/speex.h>
#include <stdexcept>

namespace wavelory::test {

std::vector<std::vector<std::uint8_t>> EncodeSpeex(
    const std::vector<std::int16_t>& samples, const SpeexPacketOptions& options)
{
    void* encoder = speex_encoder_init(&speex_wb_mode);
    if (!encoder)
        throw std::runtime_error("libspeex gave no encoder");
    int quality = options.quality;
    speex_encoder_ctl(encoder, SPEEX_SET_QUALITY, &quality);
    SpeexBits bits;
    speex_bits_init(&bits);

    std::vector<std::vector<std::uint8_t>> packets;
    // Rounded up: 700 samples make 3 frames, the last holding 60 samples and 260 zeros.
    const std::size_t frames = (samples.size() + kSpeexFrameSamples - 1) / kSpeexFrameSamples;
    std::vector<spx_int16_t> frame(kSpeexFrameSamples);
    for (std::size_t first = 0; first < frames; first += options.framesPerPacket) {
        speex_bits_reset(&bits);
        // The last packet may hold fewer frames: 3 frames at 2 per packet give packets of 2 and 1.
        const std::size_t count = std::min(options.framesPerPacket, frames - first);
        for (std::size_t f = first; f < first + count; ++f) {
            std::fill(frame.begin(), frame.end(), 0);
            const std::size_t start = f * kSpeexFrameSamples;
            const std::size_t end = std::min(samples.size(), start + kSpeexFrameSamples);
            std::copy(samples.begin() + static_cast<std::ptrdiff_t>(start),
                samples.begin() + static_cast<std::ptrdiff_t>(end), frame.begin());
            speex_encode_int(encoder, frame.data(), &bits);
        }
        if (options.endCode) {
            // A narrowband-layer header of mode 15.
            speex_bits_pack(&bits, 0, 1);
            speex_bits_pack(&bits, 15, 4);
        }
        speex_bits_insert_terminator(&bits);
        std::vector<std::uint8_t> packet(static_cast<std::size_t>(speex_bits_nbytes(&bits)));
        const int written = speex_bits_write(
            &bits, reinterpret_cast<char*>(packet.data()), static_cast<int>(packet.size()));
        // written is clamped at 0 and may fall short of the nbytes estimate, so the packet is cut
        // to it.
        packet.resize(static_cast<std::size_t>(std::max(written, 0)));
        packets.push_back(std::move(packet));
    }
    speex_bits_destroy(&bits);
    speex_encoder_destroy(encoder);
    return packets;
}

} // namespace wavelory::test
