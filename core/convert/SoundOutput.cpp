#include "core/convert/SoundOutput.h"

namespace wavelory {

std::string_view ExtensionOf(OutputFormat format)
{
    return format == OutputFormat::Mp3 ? ".mp3" : ".wav";
}

std::unique_ptr<SoundOutput> SoundOutput::Open(
    const std::string& folder, FlashSoundFormat format, OutputFormat target)
{
    if (!format.IsSupported())
        return nullptr;
    std::optional<PendingFile> file = PendingFile::Create(folder);
    if (!file)
        return nullptr;
    std::unique_ptr<SoundOutput> output(new SoundOutput(std::move(*file), format));
    (void)target;
    output->writer_ = format.codec == kFlashCodecMp3
        ? SoundFileWriter::CopyInto(output->file_.file())
        : SoundFileWriter::WavInto(output->file_.file(), format);
    if (!output->writer_)
        return nullptr;
    return output;
}

SoundOutput::SoundOutput(PendingFile file, FlashSoundFormat format)
    : file_(std::move(file))
    , format_(format)
{
}

SoundOutput::~SoundOutput() = default;

void SoundOutput::AppendBytes(std::span<const std::uint8_t> bytes)
{
    writer_->AppendBytes(bytes);
}

void SoundOutput::AppendAdpcm(BitSource& source, std::uint32_t frames)
{
    writer_->AppendAdpcm(source, frames);
}

void SoundOutput::AppendAdpcmUntilEnd(BitSource& source)
{
    writer_->AppendAdpcmUntilEnd(source);
}

void SoundOutput::AppendNellymoser(std::span<const std::uint8_t> bytes)
{
    writer_->AppendNellymoser(bytes);
}

std::optional<SoundOutput::Written> SoundOutput::Finish()
{
    if (!writer_->Finish())
        return std::nullopt;
    Written written;
    written.format = OwnFormat(format_);
    written.sampleRate = format_.SampleRate();
    written.bitsPerSample = format_.OutputBitsPerSample();
    return written;
}

} // namespace wavelory
