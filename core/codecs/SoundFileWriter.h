#pragma once

#include "core/codecs/FlashSoundFormat.h"
#include "core/codecs/NellymoserDecoder.h"
#include "core/common/BitSource.h"
#include "core/common/File.h"
#include "core/common/OutputBuffer.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace wavelory {

// The file of one Flash sound (a SWF event sound or stream, or the audio of
// an FLV file): compressed data copied as it comes (MP3, framed AAC), or PCM
// in a WAV file: uncompressed samples copied, ADPCM decoded, Nellymoser fed
// to a decoder. Small appends are gathered into large writes. A WAV file
// takes no more samples than its 32-bit sizes can describe; the rest of a
// longer sound is dropped rather than written and cut off afterwards.
class SoundFileWriter {
public:
    // Both create a new file at `path`, never replacing anything, and give
    // nothing when it cannot be created.
    // A file of the bytes appended, exactly as they come.
    static std::unique_ptr<SoundFileWriter> CreateCopy(const std::string& path);
    // A WAV file for a sound of `format`; nothing for a codec that yields
    // none.
    static std::unique_ptr<SoundFileWriter> CreateWav(
        const std::string& path, FlashSoundFormat format);

    ~SoundFileWriter();
    SoundFileWriter(const SoundFileWriter&) = delete;
    SoundFileWriter& operator=(const SoundFileWriter&) = delete;

    // MP3 frames or uncompressed samples.
    void AppendBytes(std::span<const std::uint8_t> bytes);
    // Decodes up to `frames` frames of the ADPCM data that `source` holds
    // from its position, a bounded chunk at a time, whatever the count
    // claims; stops early where the data ends.
    void AppendAdpcm(BitSource& source, std::uint32_t frames);
    // Decodes the ADPCM data that `source` holds from its position until it
    // runs out (a stream with no frame count), a bounded chunk at a time.
    void AppendAdpcmUntilEnd(BitSource& source);
    void AppendNellymoser(std::span<const std::uint8_t> bytes);

    // Writes what is pending, patches a WAV file's sizes and closes the file.
    void Finish();

private:
    SoundFileWriter(File file, std::optional<FlashSoundFormat> wavFormat);

    File file_;
    std::optional<FlashSoundFormat> wavFormat_; // nothing for a copy
    std::uint64_t room_; // bytes that may still be appended
    OutputBuffer buffer_; // writes into file_
    std::optional<NellymoserDecoder> decoder_; // writes into file_ itself
    bool finished_ = false;
};

} // namespace wavelory
