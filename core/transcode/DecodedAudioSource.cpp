/*
 * Implements an AudioReader over one decoded file. Open picks the container from the first 12
 * bytes, or from the extension, and opens the matching AudioDecoder. It then rejects unusable
 * formats and fills in the reader's properties. Read pulls blocks from the decoder, splitting
 * interleaved frames into left and right when there are two or more channels. Close saves the
 * decoder's last position, so progress stays readable after the decoder is gone.
 */
#include "core/transcode/DecodedAudioSource.h"

#include "core/common/File.h"
#include "core/common/FileSystem.h"

#include <algorithm>
#include <cstring>

namespace wavelory {
namespace {

enum class Container { Mp3, Aac, Wav };

// The first bytes decide: "RIFF....WAVE" is WAV; an ADTS sync (12 bits set,
// layer 0) is AAC; an MPEG audio sync or an ID3v2 tag is MP3. Anything else
// goes by the extension, MP3 by default since mpg123 finds frames after junk.
Container Identify(const std::string& path)
{
    // If the open or the read fails, `got` stays 0 and every byte test below is skipped, leaving
    // the extension to decide.
    std::uint8_t head[12] = {};
    std::size_t got = 0;
    if (std::optional<File> file = File::OpenForReading(path)) {
        const std::optional<std::size_t> read = file->Read(head, sizeof head);
        got = read.value_or(0);
    }
    if (got >= 12 && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0)
        return Container::Wav;
    // The mask 0xF6 keeps the sync's last four bits and the layer, ignoring ID and protection: FF
    // F1 and FF F9 match, while an MP3 FF FB gives F2 and falls through.
    if (got >= 2 && head[0] == 0xFF && (head[1] & 0xF6) == 0xF0)
        return Container::Aac;
    if (got >= 3 &&
        (std::memcmp(head, "ID3", 3) == 0 || (head[0] == 0xFF && (head[1] & 0xE0) == 0xE0)))
        return Container::Mp3;
    if (files::HasExtension(path, ".wav"))
        return Container::Wav;
    if (files::HasExtension(path, ".aac"))
        return Container::Aac;
    return Container::Mp3;
}

// The first two channels of each interleaved frame; the rest are dropped.
template <typename Sample>
void SplitFirstTwo(const std::uint8_t* interleaved, std::size_t channelCount, std::size_t frames,
    void* left, void* right)
{
    // Copying through a local array reads samples from any byte offset without an aligned cast.
    Sample frame[2];
    auto* l = static_cast<Sample*>(left);
    auto* r = static_cast<Sample*>(right);
    for (std::size_t i = 0; i < frames; ++i, interleaved += channelCount * sizeof(Sample)) {
        std::memcpy(frame, interleaved, sizeof frame);
        l[i] = frame[0];
        r[i] = frame[1];
    }
}

} // namespace

DecodedAudioSource::~DecodedAudioSource()
{
    Close();
}

void DecodedAudioSource::Close()
{
    // Saved before the decoder goes, so GetPosition after Close still reports it.
    if (decoder_)
        position_ = decoder_->Position();
    decoder_.reset();
    interleaved_ = {};
}

bool DecodedAudioSource::Open(const std::string& path)
{
    Close();
    // Runs after Close has saved position_, so a new file starts from zero.
    Reset();
    switch (Identify(path)) {
    case Container::Wav:
        decoder_ = OpenWavDecoder(path);
        break;
    case Container::Aac:
        decoder_ = OpenAacDecoder(path);
        break;
    case Container::Mp3:
        decoder_ = OpenMp3Decoder(path);
        break;
    }
    if (!decoder_)
        return false;
    const DecodedFormat& format = decoder_->Format();
    // Rejecting a zero rate or zero channels keeps bytesPerSecond non-zero for the division below.
    if (format.length == 0 || format.channelCount == 0 || format.sampleRate == 0 ||
        (format.bitsPerSample != 8 && format.bitsPerSample != 16)) {
        Close();
        return false;
    }
    length_ = format.length;
    sampleRate_ = static_cast<std::int32_t>(format.sampleRate);
    channelCount_ = static_cast<std::int32_t>(format.channelCount);
    channels_ = channelCount_ < 2 ? 1 : 2;
    bitsPerSample_ = static_cast<std::int32_t>(format.bitsPerSample);
    bytesPerSample_ = bitsPerSample_ / 8;
    const std::uint64_t bytesPerSecond = std::uint64_t{format.sampleRate} * format.channelCount *
        static_cast<unsigned>(bytesPerSample_);
    // Example: 44100 Hz stereo 16-bit is 176400 bytes a second, so a length of 1,000,000 bytes
    // gives 5 seconds.
    duration_ = static_cast<std::int32_t>(length_ / bytesPerSecond);
    // Holds kBlockFrames frames of at most two channels: 4608 bytes for 16-bit stereo.
    interleaved_.resize(static_cast<std::size_t>(bytesPerSample_ * channels_) * kBlockFrames);
    path_ = path;
    return true;
}

std::size_t DecodedAudioSource::Read(void* left, void* right)
{
    if (!decoder_)
        return 0;
    const auto channelCount = static_cast<std::size_t>(channelCount_);
    // Mono decodes straight into left; right is left alone.
    if (channelCount < 2)
        return decoder_->Decode(left, kBlockFrames);

    const auto sampleBytes = static_cast<std::size_t>(bytesPerSample_);
    // The frame count fits the buffer to the real channel count. Example: 4 channels of 16 bits
    // give 4608 / 8 = 576 frames.
    const std::size_t frames =
        decoder_->Decode(interleaved_.data(), interleaved_.size() / (sampleBytes * channelCount));
    if (sampleBytes == 2)
        SplitFirstTwo<std::int16_t>(interleaved_.data(), channelCount, frames, left, right);
    else
        SplitFirstTwo<std::uint8_t>(interleaved_.data(), channelCount, frames, left, right);
    return frames;
}

// The live decoder's position while open, else the one saved by Close, capped at length_ in both
// cases.
std::uint64_t DecodedAudioSource::GetPosition() const
{
    // mpg123 counts a damaged or mixed-rate MP3 short of what it then
    // decodes; progress must still end at its total.
    return std::min(decoder_ ? decoder_->Position() : position_, length_);
}

} // namespace wavelory
