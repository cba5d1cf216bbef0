/*
 * Builds a writer whose appends pass through SoundDataWriter into an OutputBuffer over the
 * caller's file, and whose Finish flushes the buffer and, for a WAV file, completes its header.
 */
#include "core/codecs/SoundFileWriter.h"

#include "core/codecs/WavFile.h"

namespace wavelory {

std::unique_ptr<SoundFileWriter> SoundFileWriter::CopyInto(File& file)
{
    return std::unique_ptr<SoundFileWriter>(new SoundFileWriter(file, std::nullopt, nullptr));
}

std::unique_ptr<SoundFileWriter> SoundFileWriter::WavInto(
    File& file, FlashSoundFormat format, NellymoserNoise& noise)
{
    // The header is written before the writer exists, so the data follows its 44 bytes; a failed
    // write yields null.
    if (!format.YieldsWav() ||
        !WriteWavHeader(
            file, format.OutputChannels() == 2, format.OutputBitsPerSample(), format.SampleRate()))
        return nullptr;
    return std::unique_ptr<SoundFileWriter>(new SoundFileWriter(file, format, &noise));
}

// buffer_ is declared before data_, so it is built first and data_ can write into it.
SoundFileWriter::SoundFileWriter(
    File& file, std::optional<FlashSoundFormat> wavFormat, NellymoserNoise* noise)
    : file_(file)
    , wav_(wavFormat.has_value())
    , buffer_(file_)
    , data_(buffer_, wavFormat, noise)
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
    // The decoder's tail must reach the buffer before the flush, and all data must be in the file
    // before the sizes are patched.
    data_.Finish();
    buffer_.Flush();
    ok_ = !buffer_.Failed();
    if (wav_)
        ok_ = CompleteWavFile(file_) && ok_;
    return ok_;
}

} // namespace wavelory
