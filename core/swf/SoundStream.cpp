/*
 * Writes a timeline's streaming sound to a new file: MP3 is copied as it comes, and other
 * supported codecs are written as WAV. Open chooses the kind of file, appends go through the
 * buffer or the Nellymoser decoder, and Finish runs once, from a call or from the destructor.
 */
#include "core/swf/SoundStream.h"

#include "core/codecs/WavFile.h"
#include "core/swf/SwfSoundWriters.h"

namespace wavelory {

std::unique_ptr<SoundStreamOutput> SoundStreamOutput::Open(
    const std::string& path, SwfSoundFormat format)
{
    std::optional<File> file;
    if (format.codec == kSwfCodecMp3)
        file = File::CreateNew(path);
    else if (format.IsSupported())
        file = CreateWavFile(path, format.OutputChannels() == 2, format.OutputBitsPerSample(),
            format.SampleRate(), WavCreation::NewOnly);
    if (!file)
        return nullptr;
    return std::unique_ptr<SoundStreamOutput>(new SoundStreamOutput(std::move(*file), format));
}

SoundStreamOutput::SoundStreamOutput(File file, SwfSoundFormat format)
    : file_(std::move(file))
    , format_(format)
    , buffer_(file_)
{
    if (format_.IsNellymoser())
        decoder_.emplace(&file_);
}

SoundStreamOutput::~SoundStreamOutput()
{
    Finish();
}

void SoundStreamOutput::AppendBytes(std::span<const std::uint8_t> bytes)
{
    buffer_.Append(bytes.data(), bytes.size());
}

void SoundStreamOutput::AppendAdpcm(BitSource& source, std::uint32_t frames)
{
    // ADPCM decoding is left to AppendAdpcmFrames, which writes into the same buffer as
    // AppendBytes.
    AppendAdpcmFrames(buffer_, source, format_, frames);
}

void SoundStreamOutput::AppendNellymoser(std::span<const std::uint8_t> bytes)
{
    if (decoder_)
        decoder_->Feed(bytes.data(), bytes.size(), false);
}

void SoundStreamOutput::Finish()
{
    if (finished_)
        return;
    // Setting the flag first keeps the destructor's call from flushing or closing a second time.
    finished_ = true;
    buffer_.Flush();
    if (decoder_) {
        decoder_->Feed(nullptr, 0, true);
        decoder_.reset();
    }
    if (format_.codec == kSwfCodecMp3)
        file_.Close();
    else
        FinishWavFile(file_);
}

} // namespace wavelory
