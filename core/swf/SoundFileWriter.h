#pragma once

#include "core/codecs/NellymoserDecoder.h"
#include "core/common/BitSource.h"
#include "core/common/File.h"
#include "core/common/OutputBuffer.h"
#include "core/swf/SwfSoundFormat.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace wavelory {

// The file of one sound, event or stream: MP3 data copied into an MP3 file,
// uncompressed samples copied, ADPCM decoded, or Nellymoser fed to a decoder,
// each into a WAV file. Small appends are gathered into large writes.
class SoundFileWriter {
public:
    // Creates a new file at `path` (never replacing anything) for a sound of
    // `format`. Nothing for a codec that yields no file, or when the file
    // cannot be created.
    static std::unique_ptr<SoundFileWriter> Open(const std::string& path, SwfSoundFormat format);

    ~SoundFileWriter();
    SoundFileWriter(const SoundFileWriter&) = delete;
    SoundFileWriter& operator=(const SoundFileWriter&) = delete;

    // MP3 frames or uncompressed samples.
    void AppendBytes(std::span<const std::uint8_t> bytes);
    // Decodes up to `frames` frames of the ADPCM data that `source` holds
    // from its position, a bounded chunk at a time, whatever the count
    // claims; stops early where the data ends.
    void AppendAdpcm(BitSource& source, std::uint32_t frames);
    void AppendNellymoser(std::span<const std::uint8_t> bytes);

    // Writes what is pending, patches a WAV file's sizes and closes the file.
    void Finish();

private:
    SoundFileWriter(File file, SwfSoundFormat format);

    File file_;
    SwfSoundFormat format_;
    OutputBuffer buffer_; // writes into file_
    std::optional<NellymoserDecoder> decoder_; // writes into file_ itself
    bool finished_ = false;
};

} // namespace wavelory
