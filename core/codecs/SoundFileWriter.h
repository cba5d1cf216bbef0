#pragma once

#include "core/codecs/FlashSoundFormat.h"
#include "core/codecs/SoundDataWriter.h"
#include "core/common/BitSource.h"
#include "core/common/File.h"
#include "core/common/OutputBuffer.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace wavelory {

// The file of one Flash sound as its container stores it: the copied bytes
// (MP3, framed AAC) or a WAV file of its PCM (see SoundDataWriter). Small
// appends are gathered into large writes.
class SoundFileWriter {
public:
    // Both create a new file at `path`, never replacing anything, and give
    // nothing when it cannot be created. The writer closes it when finished.
    // A file of the bytes appended, exactly as they come.
    static std::unique_ptr<SoundFileWriter> CreateCopy(const std::string& path);
    // A WAV file for a sound of `format`; nothing for a codec that yields
    // none.
    static std::unique_ptr<SoundFileWriter> CreateWav(
        const std::string& path, FlashSoundFormat format);
    // The same into an open empty file that the caller owns and that stays
    // open when finished; nothing when a WAV header cannot be written.
    static std::unique_ptr<SoundFileWriter> CopyInto(File& file);
    static std::unique_ptr<SoundFileWriter> WavInto(File& file, FlashSoundFormat format);

    ~SoundFileWriter();
    SoundFileWriter(const SoundFileWriter&) = delete;
    SoundFileWriter& operator=(const SoundFileWriter&) = delete;

    void AppendBytes(std::span<const std::uint8_t> bytes) { data_.AppendBytes(bytes); }
    void AppendAdpcm(BitSource& source, std::uint32_t frames) { data_.AppendAdpcm(source, frames); }
    void AppendAdpcmUntilEnd(BitSource& source) { data_.AppendAdpcmUntilEnd(source); }
    void AppendNellymoser(std::span<const std::uint8_t> bytes) { data_.AppendNellymoser(bytes); }

    // Writes what is pending and patches a WAV file's sizes; closes a file
    // the writer created. False when any write failed.
    bool Finish();

private:
    SoundFileWriter(
        std::optional<File> owned, File& file, std::optional<FlashSoundFormat> wavFormat);

    std::optional<File> owned_; // a file the writer created itself
    File& file_;
    bool wav_;
    OutputBuffer buffer_; // writes into file_
    SoundDataWriter data_; // writes into buffer_
    bool finished_ = false;
    bool ok_ = true;
};

} // namespace wavelory
