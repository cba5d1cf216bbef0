#include "core/codecs/SoundFileWriter.h"

#include "core/codecs/WavFile.h"

namespace wavelory {

std::unique_ptr<SoundFileWriter> SoundFileWriter::CreateCopy(const std::string& path)
{
    std::optional<File> file = File::CreateNew(path);
    if (!file)
        return nullptr;
    File& open = *file;
    return std::unique_ptr<SoundFileWriter>(
        new SoundFileWriter(std::move(file), open, std::nullopt));
}

std::unique_ptr<SoundFileWriter> SoundFileWriter::CreateWav(
    const std::string& path, FlashSoundFormat format)
{
    if (!format.YieldsWav())
        return nullptr;
    std::optional<File> file = CreateWavFile(path, format.OutputChannels() == 2,
        format.OutputBitsPerSample(), format.SampleRate(), WavCreation::NewOnly);
    if (!file)
        return nullptr;
    File& open = *file;
    return std::unique_ptr<SoundFileWriter>(new SoundFileWriter(std::move(file), open, format));
}

std::unique_ptr<SoundFileWriter> SoundFileWriter::CopyInto(File& file)
{
    return std::unique_ptr<SoundFileWriter>(new SoundFileWriter(std::nullopt, file, std::nullopt));
}

std::unique_ptr<SoundFileWriter> SoundFileWriter::WavInto(File& file, FlashSoundFormat format)
{
    if (!format.YieldsWav() ||
        !WriteWavHeader(
            file, format.OutputChannels() == 2, format.OutputBitsPerSample(), format.SampleRate()))
        return nullptr;
    return std::unique_ptr<SoundFileWriter>(new SoundFileWriter(std::nullopt, file, format));
}

SoundFileWriter::SoundFileWriter(
    std::optional<File> owned, File& file, std::optional<FlashSoundFormat> wavFormat)
    : owned_(std::move(owned))
    // The owned file has moved into owned_: write into it, not the empty
    // object the caller's reference now names.
    , file_(owned_ ? *owned_ : file)
    , wav_(wavFormat.has_value())
    , buffer_(file_)
    , data_(buffer_, wavFormat)
{
}

SoundFileWriter::~SoundFileWriter()
{
    Finish();
}

bool SoundFileWriter::Finish()
{
    if (finished_)
        return ok_;
    finished_ = true;
    data_.Finish();
    buffer_.Flush();
    ok_ = !buffer_.Failed();
    if (wav_)
        ok_ = CompleteWavFile(file_) && ok_;
    if (owned_)
        owned_->Close();
    return ok_;
}

} // namespace wavelory
