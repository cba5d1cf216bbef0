#pragma once

#include "core/transcode/AdtsFrameHeader.h"
#include "core/transcode/StreamDecoder.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace wavelory {

// AAC through libavcodec's own AAC decoder, fed raw frames (no ADTS) as FLV
// AAC packets carry them, after the stream's AudioSpecificConfig.
//
// The output format is what the decoder really delivers for the first frame
// that decodes: HE-AAC at twice the configured rate, parametric stereo as two
// channels. Every frame fed yields exactly one frame of samples so that the
// audio stays in time: frames before the first that decodes come out as
// silence of its length, a later frame that does not decode as one frame of
// silence, and a frame of another size or channel count is cut or padded to
// the first one's. Samples are rounded and clipped to 16 bits.
class AacStreamDecoder final : public StreamDecoder {
public:
    // The longest frame taken: the longest an ADTS header can frame, so that
    // what is converted is what an .aac file of the same packets holds.
    static constexpr std::size_t kMaxFrameBytes = kAdtsMaxRawFrame;
    // A configuration is a few bytes; beyond this it is not read.
    static constexpr std::size_t kMaxConfigBytes = 1024;

    explicit AacStreamDecoder(PcmSink& sink);
    ~AacStreamDecoder() override;

    // The AudioSpecificConfig: the bytes of an FLV AAC sequence header after
    // its packet-type byte. False when it is shorter than 2 bytes or the
    // decoder refuses it; frames are then left out until a configuration is
    // taken. A configuration like the one in use changes nothing; another
    // one restarts the decoder for the frames after it (the output format
    // stays the first one).
    bool Configure(std::span<const std::uint8_t> audioSpecificConfig);

    // A configuration (see Configure), or one raw AAC frame. Frames that
    // are empty or longer than kMaxFrameBytes are left out.
    bool FeedPacket(const SoundPacket& packet) override;

private:
    void CloseDecoder();
    // Sends one frame and takes the decoded samples into frame_; false when
    // it does not decode to float samples.
    bool DecodeNext(std::span<const std::uint8_t> frame);
    // One frame of output: silence, with the decoded samples over it when
    // `decoded`.
    bool DeliverFrame(bool decoded);

    AVCodecContext* context_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    std::vector<std::uint8_t> config_; // the configuration in use
    std::vector<std::uint8_t> packetBytes_;
    std::vector<std::int16_t> samples_; // one frame of interleaved output
    PcmFormat format_;
    std::size_t samplesPerFrame_ = 0; // 0 until a frame has decoded
    std::uint64_t silentFrames_ = 0; // frames before the first that decodes
};

} // namespace wavelory
