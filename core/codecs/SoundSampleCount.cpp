/*
 * Counts the samples per channel a sound's packets decode to, without writing any. bytes_ is used
 * for PCM and Nellymoser and converted in Total. samples_ grows packet by packet for ADPCM, G.711,
 * Speex and MP3 event sounds. An MP3 stream keeps one frame counter across packets, which Total
 * finishes on a copy. Rate and channels start from the format and are replaced once by the first
 * MP3 frame that states a rate.
 */
#include "core/codecs/SoundSampleCount.h"

#include "core/codecs/AdpcmDecoder.h"
#include "core/codecs/NellymoserTables.h"
#include "core/common/BitReader.h"

#include <algorithm>

namespace wavelory {
namespace {

// ADPCM frames decoded per step of counting.
constexpr std::size_t kAdpcmChunkFrames = 65536;

bool IsMp3(FlashSoundFormat format)
{
    return format.codec == kFlashCodecMp3 || format.codec == kFlashCodecMp3At8k;
}

} // namespace

std::optional<Mp3EventPlayback> PlaybackOfMp3Event(
    const SoundPacket& packet, std::uint64_t heldSamples)
{
    const std::uint64_t declared = packet.declaredSamples.value_or(0);
    // For example, seek 576 and declared 10000 against 11520 held samples gives skip 576 and keep
    // 10000. With only 10000 held it gives nothing.
    if (packet.seekSamples < 0 || declared == 0 ||
        static_cast<std::uint64_t>(packet.seekSamples) + declared > heldSamples)
        return std::nullopt;
    return Mp3EventPlayback{static_cast<std::uint64_t>(packet.seekSamples), declared};
}

SoundSampleCount::SoundSampleCount(const SoundDescription& sound)
    : sound_(sound)
    , sampleRate_(sound.format.SampleRate())
    , channels_(sound.format.OutputChannels())
{
    // MP3 event sounds are counted afresh in Add. Other origins share one counter, finished only
    // in Total.
    if (IsMp3(sound.format) && sound.origin != SoundOrigin::Event)
        mp3_ = std::make_unique<Mp3FrameCounter>();
    // The decoder has no sink, so it decodes packets only to count their frames.
    if (sound.format.IsSpeex())
        speex_ = std::make_unique<SpeexDecoder>(nullptr);
}

SoundSampleCount::~SoundSampleCount() = default;
SoundSampleCount::SoundSampleCount(SoundSampleCount&&) noexcept = default;
SoundSampleCount& SoundSampleCount::operator=(SoundSampleCount&&) noexcept = default;

void SoundSampleCount::Add(const SoundPacket& packet)
{
    const FlashSoundFormat format = sound_.format;
    // AAC configuration packets add nothing.
    if (packet.kind != SoundPacketKind::Audio)
        return;
    if (format.IsUncompressed() || format.IsNellymoser()) {
        bytes_ += packet.data.size();
    } else if (format.IsG711()) {
        samples_ += packet.data.size();
    } else if (format.IsSpeex()) {
        if (speex_)
            samples_ += speex_->DecodePacket(packet.data) * speex_->FrameSamples();
    } else if (format.codec == kFlashCodecAdpcm) {
        BitReader bits(packet.data);
        AdpcmDecoder decoder(bits, format.stereo, format.sixteenBit);
        // Without a declared count the loop is bounded only by the data ending.
        std::uint64_t left = packet.declaredSamples.value_or(UINT64_MAX);
        // The decoded samples are thrown away; only their count is kept.
        scratch_.resize(kAdpcmChunkFrames * decoder.BytesPerFrame());
        while (left > 0 && !decoder.Finished()) {
            const auto chunk =
                static_cast<std::size_t>(std::min<std::uint64_t>(left, kAdpcmChunkFrames));
            const std::size_t bytes = packet.declaredSamples
                ? decoder.DecodeFrames(chunk, scratch_.data())
                : decoder.DecodeUntilEnd(chunk, scratch_.data());
            const std::size_t frames = bytes / decoder.BytesPerFrame();
            samples_ += frames;
            left -= frames;
            // The loop stops when nothing decoded, or when a decode with a declared count fell
            // short of the chunk.
            if (frames == 0 || (packet.declaredSamples && frames < chunk))
                break;
        }
    } else if (mp3_) {
        mp3_->Feed(packet.data);
        TakeMp3Format(*mp3_);
    } else if (IsMp3(format)) {
        Mp3FrameCounter counter;
        counter.Feed(packet.data);
        counter.Finish();
        TakeMp3Format(counter);
        const std::optional<Mp3EventPlayback> played =
            PlaybackOfMp3Event(packet, counter.samples());
        // When the seek and declared fields do not fit the frames, all held samples count.
        samples_ += played ? played->keep : counter.samples();
    }
}

void SoundSampleCount::TakeMp3Format(const Mp3FrameCounter& counter)
{
    // A counter with rate 0 has not yet seen a frame, so later packets may still supply the
    // format.
    if (mp3Format_ || counter.sampleRate() == 0)
        return;
    mp3Format_ = true;
    sampleRate_ = counter.sampleRate();
    channels_ = counter.channels();
}

std::uint64_t SoundSampleCount::Total() const
{
    const FlashSoundFormat format = sound_.format;
    if (format.IsUncompressed()) {
        const std::uint64_t frameBytes =
            std::uint64_t{format.OutputChannels()} * (format.OutputBitsPerSample() / 8);
        // For stereo 16-bit, a frame is 4 bytes, so 10 bytes give 2 frames and the leftover 2 are
        // dropped.
        return bytes_ / frameBytes;
    }
    if (format.IsNellymoser()) {
        // This rounds up, so a last partial block counts as a whole one.
        return (bytes_ + nellymoser::kBlockBytes - 1) / nellymoser::kBlockBytes *
            nellymoser::kSamplesPerBlock;
    }
    if (mp3_) {
        // The copy lets a const Total finish counting without disturbing the running counter.
        Mp3FrameCounter counted = *mp3_;
        counted.Finish();
        return counted.samples();
    }
    return samples_;
}

} // namespace wavelory
