/*
 * Writes one sound to a new file. Open picks a plain file for MP3 and a WAV file for the other
 * supported codecs. The Append methods add data through an output buffer or through a Nellymoser
 * decoder. Finish runs once, whether it is called directly or reached from the destructor, and
 * flushes and closes the file.
 */
#include "core/swf/SoundFileWriter.h"

#include "core/codecs/AdpcmDecoder.h"
#include "core/codecs/WavFile.h"

#include <algorithm>

namespace wavelory {
namespace {

// ADPCM frames decoded per chunk: at most 256 KiB of stereo 16-bit samples.
constexpr std::uint64_t kAdpcmChunkFrames = 65536;

} // namespace

std::unique_ptr<SoundFileWriter> SoundFileWriter::Open(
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
    return std::unique_ptr<SoundFileWriter>(new SoundFileWriter(std::move(*file), format));
}

// file_ is declared ahead of buffer_, so buffer_ binds to the file already moved in.
SoundFileWriter::SoundFileWriter(File file, SwfSoundFormat format)
    : file_(std::move(file))
    , format_(format)
    , buffer_(file_)
{
    if (format_.IsNellymoser())
        decoder_.emplace(&file_);
}

SoundFileWriter::~SoundFileWriter()
{
    Finish();
}

void SoundFileWriter::AppendBytes(std::span<const std::uint8_t> bytes)
{
    buffer_.Append(bytes.data(), bytes.size());
}

void SoundFileWriter::AppendAdpcm(BitSource& source, std::uint32_t frames)
{
    AdpcmDecoder decoder(source, format_.stereo, format_.sixteenBit);
    const std::size_t frameBytes = decoder.BytesPerFrame();
    std::uint64_t done = 0;
    while (done < frames) {
        const std::size_t chunk =
            static_cast<std::size_t>(std::min(frames - done, kAdpcmChunkFrames));
        const std::size_t bytes = decoder.DecodeFrames(chunk, buffer_.Reserve(chunk * frameBytes));
        buffer_.Commit(bytes);
        done += bytes / frameBytes;
        // A short decode means the data ended, so the loop stops instead of asking again.
        if (bytes < chunk * frameBytes)
            break;
    }
}

void SoundFileWriter::AppendNellymoser(std::span<const std::uint8_t> bytes)
{
    if (decoder_)
        decoder_->Feed(bytes.data(), bytes.size(), false);
}

void SoundFileWriter::Finish()
{
    if (finished_)
        return;
    finished_ = true;
    // Buffered bytes go out before the decoder's last output and before a WAV file's sizes are
    // patched.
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
