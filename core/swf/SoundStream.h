#pragma once

#include "core/codecs/NellymoserDecoder.h"
#include "core/common/BitSource.h"
#include "core/common/File.h"
#include "core/common/OutputBuffer.h"
#include "core/common/SoundRecords.h"
#include "core/swf/SwfSoundFormat.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace wavelory {

// The open file of one streaming sound: MP3 blocks copied after their four
// header bytes, uncompressed blocks copied whole, ADPCM blocks decoded, or
// Nellymoser blocks fed to a decoder. Small blocks are gathered into large
// writes.
class SoundStreamOutput {
public:
    // Creates a new file at `path` for a stream of `format`. Nothing for a
    // codec that yields no file, or when the file cannot be created.
    static std::unique_ptr<SoundStreamOutput> Open(const std::string& path, SwfSoundFormat format);

    ~SoundStreamOutput();
    SoundStreamOutput(const SoundStreamOutput&) = delete;
    SoundStreamOutput& operator=(const SoundStreamOutput&) = delete;

    // MP3 frames or uncompressed samples.
    void AppendBytes(std::span<const std::uint8_t> bytes);
    // Decodes up to `frames` frames of the ADPCM block that `source` holds
    // from its position.
    void AppendAdpcm(BitSource& source, std::uint32_t frames);
    void AppendNellymoser(std::span<const std::uint8_t> bytes);

    // Writes what is pending, patches a WAV file's sizes and closes the file.
    void Finish();

private:
    SoundStreamOutput(File file, SwfSoundFormat format);

    File file_;
    SwfSoundFormat format_;
    OutputBuffer buffer_; // writes into file_
    std::optional<NellymoserDecoder> decoder_; // writes into file_ itself
    bool finished_ = false;
};

// The streaming sound of one timeline, from its head to its end.
struct SoundStreamState {
    SwfSoundFormat format;
    std::uint16_t samplesPerBlock = 0;
    // Null when no file exists: before a head, for a codec that yields no
    // file, or when creating the file failed (the blocks are still counted).
    std::unique_ptr<SoundStreamOutput> output;
    // The running record; its sample count grows with every block.
    ExtractedSound record;

    bool open() const { return output != nullptr; }
};

} // namespace wavelory
