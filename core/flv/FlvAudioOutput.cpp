// The one audio file of an FLV file, made from its audio tags.
#include "core/codecs/FlashSoundFormat.h"
#include "core/flv/AdtsHeader.h"
#include "core/flv/FlvFile.h"

namespace wavelory {
namespace {

constexpr std::uint8_t kAacSequenceHeader = 0;

// What the first audio tag's codec makes: the extracted file's kind, or
// None for a codec that is not extracted.
FlvFile::OutputKind KindOfCodec(std::uint8_t codec)
{
    if (codec == kFlashCodecMp3 || codec == kFlashCodecMp3At8k)
        return FlvFile::OutputKind::Mp3;
    if (codec == kFlashCodecAac)
        return FlvFile::OutputKind::Aac;
    if (FlashSoundFormat{codec, 0, false, false}.YieldsWav())
        return FlvFile::OutputKind::Wav;
    return FlvFile::OutputKind::None;
}

const char* ExtensionOf(FlvFile::OutputKind kind)
{
    switch (kind) {
    case FlvFile::OutputKind::Mp3:
        return ".mp3";
    case FlvFile::OutputKind::Aac:
        return ".aac";
    default:
        return ".wav";
    }
}

} // namespace

bool FlvFile::HandleAudioTag()
{
    // Every tag has its own sound-information byte; only the first one's
    // values count, so a later tag claiming another codec changes nothing.
    const FlashSoundFormat info =
        FlashSoundFormat::FromByte(static_cast<std::uint8_t>(ReadBits(8)));
    if (!output_ && !OpenOutput(info.codec, info.rateIndex, info.sixteenBit, info.stereo))
        return false;

    const std::uint64_t start = reader_.Position();
    const std::span<const std::uint8_t> rest(
        reader_.Data() + start, static_cast<std::size_t>(reader_.End() - start));
    switch (streamFormat_) {
    case kFlashCodecUncompressed:
    case kFlashCodecMp3:
    case kFlashCodecUncompressedLittleEndian:
    case kFlashCodecMp3At8k:
        output_->AppendBytes(rest);
        return true;
    case kFlashCodecAdpcm:
        // Each tag is a stream of its own: code size and packet headers anew.
        output_->AppendAdpcmUntilEnd(*this);
        return true;
    case kFlashCodecNellymoser16k:
    case kFlashCodecNellymoser8k:
    case kFlashCodecNellymoser:
        output_->AppendNellymoser(rest);
        return true;
    case kFlashCodecAac:
        HandleAacPacket(rest);
        return true;
    default:
        return false;
    }
}

void FlvFile::HandleAacPacket(std::span<const std::uint8_t> packet)
{
    // A tag too short for its packet type, or a sequence header too short
    // for its configuration, says nothing.
    if (packet.empty())
        return;
    const std::span<const std::uint8_t> payload = packet.subspan(1);
    if (packet[0] == kAacSequenceHeader) {
        if (payload.size() < 2)
            return;
        // Only the first two bytes of the AudioSpecificConfig are read: the
        // object type, the rate index and the channel configuration.
        const unsigned v = unsigned{payload[0]} << 8 | payload[1];
        aacProfile_ = static_cast<std::int32_t>((v >> 11) & 31) - 1;
        aacSampleRateIndex_ = static_cast<std::int32_t>((v >> 7) & 15);
        aacChannelConfig_ = static_cast<std::int32_t>((v >> 3) & 15);
        return;
    }
    // An empty frame, or one too long for the header's length field, would
    // make the stream undecodable from there on; it is left out.
    if (payload.empty() || payload.size() > kAdtsMaxRawFrame)
        return;
    const auto header =
        AdtsHeader(aacProfile_, aacSampleRateIndex_, aacChannelConfig_, payload.size());
    output_->AppendBytes(header);
    output_->AppendBytes(payload);
}

bool FlvFile::OpenOutput(std::uint8_t format, std::uint8_t rateIndex, bool sixteenBit, bool stereo)
{
    const FlashSoundFormat sound{format, rateIndex, sixteenBit, stereo};
    streamFormat_ = format;
    // Nellymoser is decoded to 16-bit mono whatever the tag's bits say.
    sampleRate_ = sound.SampleRate();
    bitsPerSample_ = sound.OutputBitsPerSample();
    channels_ = sound.OutputChannels();

    const OutputKind kind = KindOfCodec(format);
    if (kind == OutputKind::None)
        return false;
    outputPath_ = FreeOutputName(ExtensionOf(kind));
    outputKind_ = kind;
    output_ = kind == OutputKind::Wav ? SoundFileWriter::CreateWav(outputPath_, sound)
                                      : SoundFileWriter::CreateCopy(outputPath_);
    outputCreated_ = output_ != nullptr;
    return outputCreated_;
}

void FlvFile::FinishOutput()
{
    if (!output_)
        return;
    output_->Finish();
    output_.reset();
}

} // namespace wavelory
