/*
 * Decodes FLV AAC packets to 16-bit PCM for a sink. Configuration packets open or reopen a
 * libavcodec AAC context with the AudioSpecificConfig as extradata, and frame packets are decoded
 * one at a time. Until one frame decodes, failures are only counted; that frame fixes format_ and
 * samplesPerFrame_, the counted frames go out as silence, and from then on every accepted frame
 * yields one output frame through DeliverFrame. CloseDecoder releases the libav objects and clears
 * config_, so the next configuration opens a new decoder.
 */
#include "core/transcode/AacStreamDecoder.h"

#include "core/transcode/FloatSample.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/mem.h>
#include <libavutil/samplefmt.h>
}

#include <algorithm>
#include <cstring>

namespace wavelory {

AacStreamDecoder::AacStreamDecoder(PcmSink& sink)
    : StreamDecoder(sink)
{
}

AacStreamDecoder::~AacStreamDecoder()
{
    // The libav free calls accept pointers already null and set them to null, so this also runs
    // after CloseDecoder has.
    CloseDecoder();
}

void AacStreamDecoder::CloseDecoder()
{
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    avcodec_free_context(&context_); // frees the extradata too
    // With config_ empty and context_ null, the next Configure always opens a decoder.
    config_.clear();
}

bool AacStreamDecoder::Configure(std::span<const std::uint8_t> audioSpecificConfig)
{
    if (audioSpecificConfig.size() < 2)
        return false;
    const std::span<const std::uint8_t> config =
        audioSpecificConfig.first(std::min(audioSpecificConfig.size(), kMaxConfigBytes));
    // The same bytes with an open decoder keep its state rather than restarting it.
    if (context_ && std::equal(config.begin(), config.end(), config_.begin(), config_.end()))
        return true;
    // From here any failure leaves no decoder, so frames are left out until a configuration opens
    // one.
    CloseDecoder();

    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_AAC);
    if (!codec)
        return false;
    context_ = avcodec_alloc_context3(codec);
    packet_ = av_packet_alloc();
    frame_ = av_frame_alloc();
    if (!context_ || !packet_ || !frame_) {
        CloseDecoder();
        return false;
    }
    // The decoder reads a little past the end of what it is given.
    auto* extradata =
        static_cast<std::uint8_t*>(av_mallocz(config.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!extradata) {
        CloseDecoder();
        return false;
    }
    std::memcpy(extradata, config.data(), config.size());
    context_->extradata = extradata;
    context_->extradata_size = static_cast<int>(config.size());
    if (avcodec_open2(context_, codec, nullptr) < 0) {
        CloseDecoder();
        return false;
    }
    // Saved only after the open succeeds, so a refused configuration is never matched later.
    config_.assign(config.begin(), config.end());
    return true;
}

bool AacStreamDecoder::DecodeNext(std::span<const std::uint8_t> frame)
{
    // The zeroed bytes past the frame's size cover the decoder's read past the end.
    packetBytes_.assign(frame.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    std::memcpy(packetBytes_.data(), frame.data(), frame.size());
    packet_->data = packetBytes_.data();
    packet_->size = static_cast<int>(frame.size());
    if (avcodec_send_packet(context_, packet_) < 0)
        return false;
    // One packet must give one frame at once; a decoder still buffering makes this fail and counts
    // as not decoded.
    if (avcodec_receive_frame(context_, frame_) < 0)
        return false;
    const auto sampleFormat = static_cast<AVSampleFormat>(frame_->format);
    // The rate is checked too, because format_ is taken from it.
    return (sampleFormat == AV_SAMPLE_FMT_FLTP || sampleFormat == AV_SAMPLE_FMT_FLT) &&
        frame_->nb_samples > 0 && frame_->ch_layout.nb_channels > 0 && frame_->sample_rate > 0;
}

bool AacStreamDecoder::DeliverFrame(bool decoded)
{
    // Starting from silence means a failed decode, a shorter frame or fewer channels leave zeros:
    // after a 1024-sample stereo first frame, a 960-sample mono one leaves samples 960 to 1023 and
    // the right channel at 0.
    std::fill(samples_.begin(), samples_.end(), std::int16_t{0});
    if (decoded) {
        const std::size_t channels = format_.channels;
        // A longer frame is cut to the first frame's length.
        const std::size_t count =
            std::min(samplesPerFrame_, static_cast<std::size_t>(frame_->nb_samples));
        const auto decodedChannels = static_cast<std::size_t>(frame_->ch_layout.nb_channels);
        // Decoded channels beyond the first frame's count are dropped.
        const std::size_t shared = std::min(channels, decodedChannels);
        std::int16_t* to = samples_.data();
        // Planar data has one buffer per channel; interleaved data has one buffer with channels
        // side by side.
        if (frame_->format == AV_SAMPLE_FMT_FLTP) {
            for (std::size_t c = 0; c < shared; ++c) {
                const auto* plane = reinterpret_cast<const float*>(frame_->extended_data[c]);
                for (std::size_t i = 0; i < count; ++i)
                    to[i * channels + c] = ToSample(plane[i]);
            }
        } else {
            const auto* interleaved = reinterpret_cast<const float*>(frame_->extended_data[0]);
            for (std::size_t i = 0; i < count; ++i)
                for (std::size_t c = 0; c < shared; ++c)
                    to[i * channels + c] = ToSample(interleaved[i * decodedChannels + c]);
        }
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(samples_.data());
    // The sink's result is returned so a failed sink stops the feeding.
    return Deliver(format_, std::span(bytes, samples_.size() * sizeof(std::int16_t)));
}

bool AacStreamDecoder::FeedPacket(const SoundPacket& packet)
{
    // Once the sink has failed, nothing more is decoded.
    if (SinkFailed())
        return false;
    if (packet.kind == SoundPacketKind::AacConfig) {
        // A refused configuration still returns true; it only leaves no decoder, so the frames
        // after it are dropped.
        Configure(packet.data);
        return true;
    }
    const std::span<const std::uint8_t> frame = packet.data;
    // These frames give no output at all, not even silence.
    if (!context_ || frame.empty() || frame.size() > kMaxFrameBytes)
        return true;
    const bool decoded = DecodeNext(frame);
    // Once the format is fixed, every frame gives output, decoded or not.
    if (samplesPerFrame_ > 0)
        return DeliverFrame(decoded);
    if (!decoded) {
        // Counted to come out as silence once the frame length is known.
        ++silentFrames_;
        return true;
    }
    // The first frame that decodes fixes the format; the frames before it
    // come out now, as silence of its length.
    format_ = {static_cast<std::uint32_t>(frame_->sample_rate),
        static_cast<unsigned>(frame_->ch_layout.nb_channels), 16};
    samplesPerFrame_ = static_cast<std::size_t>(frame_->nb_samples);
    // 1024 samples in stereo make 2048 values, 4096 bytes per frame.
    samples_.assign(samplesPerFrame_ * format_.channels, 0);
    const auto* silence = reinterpret_cast<const std::uint8_t*>(samples_.data());
    // Two failed frames before this one give two silent 4096-byte frames, then this frame.
    for (; silentFrames_ > 0; --silentFrames_)
        if (!Deliver(format_, std::span(silence, samples_.size() * sizeof(std::int16_t))))
            return false;
    return DeliverFrame(true);
}

} // namespace wavelory
