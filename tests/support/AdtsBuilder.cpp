#include "tests/support/AdtsBuilder.h"

#include "tests/support/BitWriter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
}

namespace wavelory::test {
namespace {

constexpr std::array<unsigned, 13> kSampleRates{
    96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000, 7350};

// Element ids opening each syntactic element of a raw data block.
enum ElementId : unsigned {
    kSce = 0, // single channel element
    kCpe = 1, // channel pair element
    kLfe = 3, // low-frequency effects channel
    kEnd = 7, // closes the block
};

constexpr std::size_t kMaxFrameLength = (1u << 13) - 1;

// One channel of silence: a long window that codes no scale factor bands,
// so the whole spectrum is zero whatever the gain.
void WriteSilentChannel(BitWriter& bits)
{
    bits.WriteBits(100, 8); // global_gain: the start value of the scale factors; unused here
    // ics_info: the window of this channel (a pair sharing none has one per channel).
    bits.WriteBits(0, 1); // ics_reserved_bit
    bits.WriteBits(0, 2); // window_sequence: ONLY_LONG_SEQUENCE, one 1024-line window
    bits.WriteBits(0, 1); // window_shape: sine
    bits.WriteBits(0, 6); // max_sfb: no bands coded, so no section or scale factor data follows
    bits.WriteBits(0, 1); // predictor_data_present
    bits.WriteBits(0, 1); // pulse_data_present
    bits.WriteBits(0, 1); // tns_data_present
    bits.WriteBits(0, 1); // gain_control_data_present
    // No spectral data: every line is zero.
}

void WriteSingleChannel(BitWriter& bits, ElementId id, unsigned tag)
{
    bits.WriteBits(id, 3);
    bits.WriteBits(tag, 4); // element_instance_tag: tells apart elements of one kind
    WriteSilentChannel(bits);
}

void WritePair(BitWriter& bits, unsigned tag)
{
    bits.WriteBits(kCpe, 3);
    bits.WriteBits(tag, 4);
    bits.WriteBits(0, 1); // common_window: each channel carries its own ics_info
    WriteSilentChannel(bits);
    WriteSilentChannel(bits);
}

void Check(int result, const char* what)
{
    if (result < 0) {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(result, text, sizeof text);
        throw std::runtime_error(std::string(what) + ": " + text);
    }
}

struct CodecContextDeleter {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketDeleter {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

unsigned ChannelConfigFor(std::size_t channels)
{
    switch (channels) {
    case 1:
    case 2:
        return static_cast<unsigned>(channels);
    case 6:
        return 6; // centre, front pair, side pair, LFE
    default:
        throw std::invalid_argument("EncodeAdtsTone: 1, 2 or 6 channels");
    }
}

// At 64 kbit/s per channel this encoder renders pure tones with errors of up
// to a third of the amplitude in some frames; at 128 kbit/s they stay within
// about 1%. The encoder takes at most 6144 bits per channel and frame, which
// caps the rate at low sample rates.
std::int64_t DefaultBitRate(unsigned sampleRate, std::size_t channels)
{
    const std::int64_t perChannel = std::min<std::int64_t>(128000, std::int64_t{6} * sampleRate);
    return perChannel * static_cast<std::int64_t>(channels);
}

} // namespace

std::optional<unsigned> AdtsSampleRateIndex(unsigned sampleRate)
{
    for (unsigned i = 0; i < kSampleRates.size(); ++i) {
        if (kSampleRates[i] == sampleRate)
            return i;
    }
    return std::nullopt;
}

std::optional<unsigned> AdtsSampleRate(unsigned sampleRateIndex)
{
    if (sampleRateIndex >= kSampleRates.size())
        return std::nullopt;
    return kSampleRates[sampleRateIndex];
}

std::size_t AdtsHeaderSize(const AdtsFormat& format)
{
    return format.crc ? 9 : 7;
}

Bytes AdtsHeader(const AdtsFormat& format, std::size_t payloadBytes)
{
    if (format.objectType < 1 || format.objectType > 4)
        throw std::invalid_argument("AdtsHeader: object type must be 1 to 4");
    if (format.sampleRateIndex > 15 || format.channelConfig > 7)
        throw std::invalid_argument("AdtsHeader: rate index or channel configuration too large");
    const std::size_t frameLength = AdtsHeaderSize(format) + payloadBytes;
    if (frameLength > kMaxFrameLength)
        throw std::invalid_argument("AdtsHeader: frame longer than 8191 bytes");

    BitWriter bits;
    // The fixed part, the same in every frame of a stream.
    bits.WriteBits(0xFFF, 12); // syncword
    bits.WriteBits(0, 1); // ID: 0 for MPEG-4 audio, 1 for MPEG-2
    bits.WriteBits(0, 2); // layer: always 0
    bits.WriteBits(format.crc ? 0 : 1, 1); // protection_absent: 1 when no check word follows
    bits.WriteBits(format.objectType - 1, 2); // profile: audio object type minus one
    bits.WriteBits(format.sampleRateIndex, 4); // sampling_frequency_index
    bits.WriteBits(0, 1); // private_bit: free for the application, ignored by decoders
    bits.WriteBits(format.channelConfig, 3); // channel_configuration
    bits.WriteBits(0, 1); // original_copy
    bits.WriteBits(0, 1); // home
    // The variable part.
    bits.WriteBits(0, 1); // copyright_identification_bit: one bit of a serial copyright id
    bits.WriteBits(0, 1); // copyright_identification_start: set where that id begins
    bits.WriteBits(static_cast<std::uint32_t>(frameLength), 13); // frame_length, header included
    bits.WriteBits(0x7FF, 11); // adts_buffer_fullness: 0x7FF says variable bit rate
    bits.WriteBits(0, 2); // number_of_raw_data_blocks_in_frame: one block, minus one
    if (format.crc)
        bits.WriteBits(0x0000, 16); // crc_check: placeholder, not verified by the decoder
    return bits.Bytes();
}

Bytes AdtsFrame(const AdtsFormat& format, const Bytes& payload)
{
    Bytes frame = AdtsHeader(format, payload.size());
    frame.insert(frame.end(), payload.begin(), payload.end());
    return frame;
}

Bytes AdtsSilentPayload(unsigned channelConfig)
{
    BitWriter bits;
    switch (channelConfig) {
    case 1:
        WriteSingleChannel(bits, kSce, 0);
        break;
    case 2:
        WritePair(bits, 0);
        break;
    case 3:
        WriteSingleChannel(bits, kSce, 0);
        WritePair(bits, 0);
        break;
    case 4:
        WriteSingleChannel(bits, kSce, 0);
        WritePair(bits, 0);
        WriteSingleChannel(bits, kSce, 1); // rear centre
        break;
    case 5:
    case 6:
    case 7:
        WriteSingleChannel(bits, kSce, 0); // centre
        WritePair(bits, 0); // front left and right
        WritePair(bits, 1); // surround pair
        if (channelConfig == 7)
            WritePair(bits, 2); // back pair
        if (channelConfig != 5)
            WriteSingleChannel(bits, kLfe, 0);
        break;
    default:
        throw std::invalid_argument("AdtsSilentPayload: channel configuration must be 1 to 7");
    }
    bits.WriteBits(kEnd, 3);
    // The block ends on a byte boundary; Bytes() pads the last byte with zeros.
    return bits.Bytes();
}

Bytes AdtsSilentFrame(const AdtsFormat& format)
{
    return AdtsFrame(format, AdtsSilentPayload(format.channelConfig));
}

Bytes AdtsStream(const AdtsFormat& format, std::size_t frames)
{
    const Bytes frame = AdtsSilentFrame(format);
    Bytes stream;
    stream.reserve(frame.size() * frames);
    for (std::size_t i = 0; i < frames; ++i)
        stream.insert(stream.end(), frame.begin(), frame.end());
    return stream;
}

Bytes AudioSpecificConfig(const AdtsFormat& format)
{
    BitWriter bits;
    bits.WriteBits(format.objectType, 5);
    bits.WriteBits(format.sampleRateIndex, 4);
    bits.WriteBits(format.channelConfig, 4);
    bits.WriteBits(0, 3); // frame length flag, depends on core coder, extension flag
    return bits.Bytes();
}

RawAac SplitAdtsStream(const Bytes& stream)
{
    RawAac raw;
    for (std::size_t at = 0; at < stream.size();) {
        if (stream.size() - at < 7 || stream[at] != 0xFF || (stream[at + 1] & 0xF6) != 0xF0)
            throw std::invalid_argument("SplitAdtsStream: no ADTS header");
        const std::size_t headerSize = (stream[at + 1] & 1) != 0 ? 7 : 9;
        const std::size_t length =
            (stream[at + 3] & 3u) << 11 | stream[at + 4] << 3 | stream[at + 5] >> 5;
        if (length < headerSize || length > stream.size() - at)
            throw std::invalid_argument("SplitAdtsStream: frame cut short");
        if (raw.frames.empty()) {
            AdtsFormat format;
            format.objectType = (stream[at + 2] >> 6) + 1u;
            format.sampleRateIndex = (stream[at + 2] >> 2) & 15u;
            format.channelConfig = (stream[at + 2] & 1u) << 2 | stream[at + 3] >> 6;
            raw.config = AudioSpecificConfig(format);
        }
        raw.frames.emplace_back(stream.begin() + static_cast<std::ptrdiff_t>(at + headerSize),
            stream.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
    }
    return raw;
}

AdtsTone EncodeAdtsTone(const AdtsToneOptions& options)
{
    const std::size_t channels = options.frequencies.size();
    AdtsTone tone;
    tone.format.objectType = 2;
    tone.format.channelConfig = ChannelConfigFor(channels);
    const auto rateIndex = AdtsSampleRateIndex(options.sampleRate);
    if (!rateIndex)
        throw std::invalid_argument("EncodeAdtsTone: sample rate not in the AAC rate table");
    tone.format.sampleRateIndex = *rateIndex;

    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec)
        throw std::runtime_error("EncodeAdtsTone: no AAC encoder in libavcodec");
    std::unique_ptr<AVCodecContext, CodecContextDeleter> context(avcodec_alloc_context3(codec));
    if (!context)
        throw std::runtime_error("EncodeAdtsTone: out of memory");
    context->sample_fmt = AV_SAMPLE_FMT_FLTP;
    context->sample_rate = static_cast<int>(options.sampleRate);
    av_channel_layout_default(&context->ch_layout, static_cast<int>(channels));
    context->bit_rate =
        options.bitRate > 0 ? options.bitRate : DefaultBitRate(options.sampleRate, channels);
    context->profile = FF_PROFILE_AAC_LOW;
    context->thread_count = 1; // one thread keeps the output the same on every run
    // No AV_CODEC_FLAG_GLOBAL_HEADER: packets stay raw data blocks, each of
    // which gets its own ADTS header below.
    Check(avcodec_open2(context.get(), codec, nullptr), "EncodeAdtsTone: opening the encoder");
    tone.primingSamples = static_cast<unsigned>(context->initial_padding);

    std::unique_ptr<AVFrame, FrameDeleter> frame(av_frame_alloc());
    std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
    if (!frame || !packet)
        throw std::runtime_error("EncodeAdtsTone: out of memory");

    auto drain = [&] {
        for (;;) {
            const int result = avcodec_receive_packet(context.get(), packet.get());
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
                return;
            Check(result, "EncodeAdtsTone: receiving a packet");
            const Bytes payload(packet->data, packet->data + packet->size);
            const Bytes adts = AdtsFrame(tone.format, payload);
            tone.stream.insert(tone.stream.end(), adts.begin(), adts.end());
            ++tone.frames;
            av_packet_unref(packet.get());
        }
    };

    const std::size_t frameSize = static_cast<std::size_t>(context->frame_size);
    const double twoPi = 2.0 * std::numbers::pi;
    for (std::size_t start = 0; start < options.samples; start += frameSize) {
        const std::size_t count = std::min(frameSize, options.samples - start);
        av_frame_unref(frame.get());
        frame->format = AV_SAMPLE_FMT_FLTP;
        frame->sample_rate = context->sample_rate;
        frame->nb_samples = static_cast<int>(count);
        Check(av_channel_layout_copy(&frame->ch_layout, &context->ch_layout),
            "EncodeAdtsTone: channel layout");
        Check(av_frame_get_buffer(frame.get(), 0), "EncodeAdtsTone: frame buffer");
        frame->pts = static_cast<std::int64_t>(start);
        for (std::size_t c = 0; c < channels; ++c) {
            auto* plane = reinterpret_cast<float*>(frame->extended_data[c]);
            const double step = twoPi * options.frequencies[c] / options.sampleRate;
            for (std::size_t i = 0; i < count; ++i) {
                plane[i] = static_cast<float>(
                    options.amplitude * std::sin(step * static_cast<double>(start + i)));
            }
        }
        Check(avcodec_send_frame(context.get(), frame.get()), "EncodeAdtsTone: sending a frame");
        drain();
    }
    // Flushing returns the frames the encoder still holds, the delayed tail.
    Check(avcodec_send_frame(context.get(), nullptr), "EncodeAdtsTone: flushing");
    drain();
    return tone;
}

} // namespace wavelory::test
