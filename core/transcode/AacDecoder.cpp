#include "core/common/File.h"
#include "core/transcode/AdtsFrameReader.h"
#include "core/transcode/AudioDecoder.h"
#include "core/transcode/FloatSample.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
}

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace wavelory {
namespace {

// ADTS AAC (LC, HE-AAC, with parametric stereo or up to 8 channels) through
// libavcodec's own AAC decoder. The format is what the decoder really
// delivers for the first frame that decodes: HE-AAC comes out at twice the
// header's rate, parametric stereo as two channels.
//
// Every ADTS frame yields exactly one frame of samples, so the length known
// from counting the frames at open is exact: a frame that does not decode
// comes out as silence (keeping the rest in time), and a frame of another
// size or channel count is cut or padded to the first one's.
class AacDecoder final : public AudioDecoder {
public:
    ~AacDecoder() override
    {
        av_frame_free(&frame_);
        av_packet_free(&packet_);
        avcodec_free_context(&context_);
    }

    bool Open(const std::string& path)
    {
        std::optional<File> file = File::OpenForReading(path);
        if (!file)
            return false;
        file_ = std::move(*file);
        reader_.emplace(file_);

        std::uint64_t frameCount = 0;
        while (!reader_->Next().empty())
            ++frameCount;
        reader_->Rewind();
        if (frameCount == 0)
            return false;

        const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_AAC);
        if (!codec)
            return false;
        context_ = avcodec_alloc_context3(codec);
        packet_ = av_packet_alloc();
        frame_ = av_frame_alloc();
        if (!context_ || !packet_ || !frame_ || avcodec_open2(context_, codec, nullptr) < 0)
            return false;

        // The first frame that decodes fixes the format; frames before it
        // become silence like any damaged frame.
        for (;;) {
            const std::span<const std::uint8_t> adts = reader_->Next();
            if (adts.empty())
                return false;
            if (DecodeNext(adts))
                break;
            ++silentFrames_;
        }
        format_.channelCount = static_cast<unsigned>(frame_->ch_layout.nb_channels);
        format_.sampleRate = static_cast<std::uint32_t>(frame_->sample_rate);
        format_.bitsPerSample = 16;
        samplesPerFrame_ = static_cast<std::size_t>(frame_->nb_samples);
        if (format_.channelCount == 0 || format_.sampleRate == 0 || samplesPerFrame_ == 0)
            return false;
        format_.length = frameCount * samplesPerFrame_ * format_.channelCount * 2;
        frameOffset_ = samplesPerFrame_; // so that the first decode starts a frame
        return true;
    }

private:
    // Sends one ADTS frame and takes the decoded frame into frame_; false
    // when it does not decode to float samples.
    bool DecodeNext(std::span<const std::uint8_t> adts)
    {
        // The decoder reads a little past the end of a packet's data.
        packetBytes_.assign(adts.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
        std::memcpy(packetBytes_.data(), adts.data(), adts.size());
        packet_->data = packetBytes_.data();
        packet_->size = static_cast<int>(adts.size());
        if (avcodec_send_packet(context_, packet_) < 0)
            return false;
        if (avcodec_receive_frame(context_, frame_) < 0)
            return false;
        const auto sampleFormat = static_cast<AVSampleFormat>(frame_->format);
        return (sampleFormat == AV_SAMPLE_FMT_FLTP || sampleFormat == AV_SAMPLE_FMT_FLT) &&
            frame_->nb_samples > 0 && frame_->ch_layout.nb_channels > 0;
    }

    // Moves to the next frame of samples: the frame already decoded at open,
    // a silent one, or the next ADTS frame. False at the end.
    bool NextFrame()
    {
        if (silentFrames_ > 0) {
            --silentFrames_;
            silent_ = true;
        } else if (decodedWaiting_) {
            decodedWaiting_ = false;
            silent_ = false;
        } else {
            const std::span<const std::uint8_t> adts = reader_->Next();
            if (adts.empty())
                return false;
            silent_ = !DecodeNext(adts);
        }
        frameOffset_ = 0;
        return true;
    }

    std::size_t DecodeFrames(void* out, std::size_t maxFrames) override
    {
        auto* samples = static_cast<std::int16_t*>(out);
        const std::size_t channels = format_.channelCount;
        std::size_t written = 0;
        while (written < maxFrames) {
            if (frameOffset_ == samplesPerFrame_ && !NextFrame())
                break;
            const std::size_t count =
                std::min(maxFrames - written, samplesPerFrame_ - frameOffset_);
            std::int16_t* to = samples + written * channels;
            std::fill(to, to + count * channels, std::int16_t{0});
            if (!silent_)
                CopyDecoded(to, count);
            frameOffset_ += count;
            written += count;
        }
        return written;
    }

    // Decoded samples from frameOffset_ on, as far as the decoded frame has
    // them, into interleaved 16-bit output already set to silence.
    void CopyDecoded(std::int16_t* to, std::size_t count) const
    {
        const std::size_t channels = format_.channelCount;
        const auto decodedSamples = static_cast<std::size_t>(frame_->nb_samples);
        if (frameOffset_ >= decodedSamples)
            return;
        count = std::min(count, decodedSamples - frameOffset_);
        const auto decodedChannels = static_cast<std::size_t>(frame_->ch_layout.nb_channels);
        const std::size_t shared = std::min(channels, decodedChannels);
        if (frame_->format == AV_SAMPLE_FMT_FLTP) {
            for (std::size_t c = 0; c < shared; ++c) {
                const auto* plane = reinterpret_cast<const float*>(frame_->extended_data[c]);
                for (std::size_t i = 0; i < count; ++i)
                    to[i * channels + c] = ToSample(plane[frameOffset_ + i]);
            }
        } else {
            const auto* interleaved = reinterpret_cast<const float*>(frame_->extended_data[0]);
            for (std::size_t i = 0; i < count; ++i)
                for (std::size_t c = 0; c < shared; ++c)
                    to[i * channels + c] =
                        ToSample(interleaved[(frameOffset_ + i) * decodedChannels + c]);
        }
    }

    File file_;
    std::optional<AdtsFrameReader> reader_;
    AVCodecContext* context_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    std::vector<std::uint8_t> packetBytes_;
    std::size_t samplesPerFrame_ = 0;
    std::size_t frameOffset_ = 0; // samples of the current frame delivered
    std::uint64_t silentFrames_ = 0; // damaged frames before the first good one
    bool decodedWaiting_ = true; // the first good frame, decoded at open
    bool silent_ = false;
};

} // namespace

std::unique_ptr<AudioDecoder> OpenAacDecoder(const std::string& path)
{
    auto decoder = std::make_unique<AacDecoder>();
    if (!decoder->Open(path))
        return nullptr;
    return decoder;
}

} // namespace wavelory
