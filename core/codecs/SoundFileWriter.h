#pragma once

#include "core/codecs/FlashSoundFormat.h"
#include "core/codecs/NellymoserNoise.h"
#include "core/codecs/SoundDataWriter.h"
#include "core/common/BitSource.h"
#include "core/common/File.h"
#include "core/common/OutputBuffer.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace wavelory {

// The file of one Flash sound as its container stores it, written into an
// open empty file the caller owns: the copied bytes (MP3), or a WAV file of
// its PCM (see SoundDataWriter). Small appends are gathered into large
// writes.
class SoundFileWriter {
public:
    // A file of the bytes appended, exactly as they come.
    static std::unique_ptr<SoundFileWriter> CopyInto(File& file);
    // A WAV file for a sound of `format` (`noise` is the source's, for
    // Nellymoser); nothing for a codec that yields none, or when the header
    // cannot be written.
    static std::unique_ptr<SoundFileWriter> WavInto(
        File& file, FlashSoundFormat format, NellymoserNoise& noise);

    ~SoundFileWriter();
    SoundFileWriter(const SoundFileWriter&) = delete;
    SoundFileWriter& operator=(const SoundFileWriter&) = delete;

    void AppendBytes(std::span<const std::uint8_t> bytes) { data_.AppendBytes(bytes); }
    void AppendAdpcm(BitSource& source, std::uint32_t frames) { data_.AppendAdpcm(source, frames); }
    void AppendAdpcmUntilEnd(BitSource& source) { data_.AppendAdpcmUntilEnd(source); }
    void AppendNellymoser(std::span<const std::uint8_t> bytes) { data_.AppendNellymoser(bytes); }
    void AppendG711(std::span<const std::uint8_t> codes) { data_.AppendG711(codes); }
    void AppendSpeex(std::span<const std::uint8_t> packet) { data_.AppendSpeex(packet); }

    // Writes what is pending and patches a WAV file's sizes; the file stays
    // open. False when any write failed.
    bool Finish();

private:
    SoundFileWriter(File& file, std::optional<FlashSoundFormat> wavFormat, NellymoserNoise* noise);

    File& file_;
    bool wav_;
    OutputBuffer buffer_; // writes into file_
    SoundDataWriter data_; // writes into buffer_
    bool finished_ = false;
    bool ok_ = true;
};

} // namespace wavelory
