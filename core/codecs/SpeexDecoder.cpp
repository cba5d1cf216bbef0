#include "core/codecs/SpeexDecoder.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <speex/speex.h>

namespace wavelory {

// Samples go to the sink straight from memory.
static_assert(std::endian::native == std::endian::little);

namespace {

// libspeex counts a packet's bits in an int.
constexpr std::size_t kMaxRunBytes = INT_MAX / 8;
// Larger frames than any Speex mode has would be a broken library.
constexpr int kMaxFrameSamples = 1280;
// What the bits are first read into; a larger packet enlarges it.
constexpr std::size_t kInitialBufferBytes = 2000;

} // namespace

struct SpeexDecoder::State {
    void* decoder = nullptr;
    SpeexBits bits{};
    // The bits' own buffer, sized here: libspeex would enlarge one of its own
    // too, but says so on the standard error.
    std::vector<char> buffer;

    State() { Reserve(kInitialBufferBytes); }
    ~State()
    {
        speex_bits_destroy(&bits);
        if (decoder)
            speex_decoder_destroy(decoder);
    }
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    void Reserve(std::size_t bytes)
    {
        if (bytes <= buffer.size())
            return;
        buffer.resize(bytes);
        speex_bits_init_buffer(&bits, buffer.data(), static_cast<int>(buffer.size()));
    }
};

SpeexDecoder::SpeexDecoder(ByteSink* output)
    : output_(output)
{
    auto state = std::make_unique<State>();
    state->decoder = speex_decoder_init(&speex_wb_mode);
    if (!state->decoder)
        return;
    int frameSamples = 0;
    if (speex_decoder_ctl(state->decoder, SPEEX_GET_FRAME_SIZE, &frameSamples) != 0 ||
        frameSamples <= 0 || frameSamples > kMaxFrameSamples)
        return;
    samples_.resize(static_cast<std::size_t>(frameSamples));
    state_ = std::move(state);
}

SpeexDecoder::~SpeexDecoder() = default;

std::size_t SpeexDecoder::DecodePacket(std::span<const std::uint8_t> packet)
{
    if (!state_)
        return 0;
    std::size_t frames = 0;
    while (!packet.empty()) {
        const std::optional<std::size_t> taken =
            DecodeRun(packet.first(std::min(packet.size(), kMaxRunBytes)), frames);
        if (!taken || *taken == 0)
            break;
        packet = packet.subspan(std::min(*taken, packet.size()));
    }
    return frames;
}

std::optional<std::size_t> SpeexDecoder::DecodeRun(
    std::span<const std::uint8_t> bytes, std::size_t& frames)
{
    state_->Reserve(bytes.size());
    SpeexBits& bits = state_->bits;
    const int length = static_cast<int>(bytes.size());
    speex_bits_read_from(&bits, reinterpret_cast<const char*>(bytes.data()), length);
    for (;;) {
        const int before = speex_bits_remaining(&bits);
        // Less than a byte is what pads a packet's last frame.
        if (before < 8)
            return std::nullopt;
        const int result = speex_decode_int(state_->decoder, &bits, samples_.data());
        const int after = speex_bits_remaining(&bits);
        if (result == -1) {
            const int consumed = length * 8 - std::max(after, 0);
            return static_cast<std::size_t>(consumed + 7) / 8;
        }
        // A frame cut off by the end of the bits decoded from zeros: dropped.
        if (result != 0 || after < 0 || after >= before)
            return std::nullopt;
        ++frames;
        if (output_) {
            output_->Append({reinterpret_cast<const std::uint8_t*>(samples_.data()),
                samples_.size() * sizeof(std::int16_t)});
        }
    }
}

} // namespace wavelory
