#pragma once

#include "core/codecs/FlashSoundFormat.h"
#include "core/codecs/SoundFileWriter.h"
#include "core/common/BitSource.h"
#include "core/common/SoundRecords.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

// The writers of event sounds (DefineSound tags): each creates one new file at
// `path` (never replacing anything), writes the sound into it and returns its
// record, or nothing when the file cannot be created. `sampleCount` is the
// tag's own count of samples per channel and goes into the record as it is.
namespace wavelory {

// The MP3 frames after the seek field, copied byte for byte.
std::optional<ExtractedSound> WriteMp3Sound(const std::string& path, FlashSoundFormat format,
    std::uint32_t sampleCount, std::span<const std::uint8_t> frames);

// A WAV file holding the sample bytes exactly as stored.
std::optional<ExtractedSound> WriteUncompressedSound(const std::string& path,
    FlashSoundFormat format, std::uint32_t sampleCount, std::span<const std::uint8_t> samples);

// A WAV file of the ADPCM data that `source` holds from its position,
// decoded to 16-bit or 8-bit samples as the size bit says: `sampleCount`
// frames, or fewer when the data ends first.
std::optional<ExtractedSound> WriteAdpcmSound(
    const std::string& path, FlashSoundFormat format, std::uint32_t sampleCount, BitSource& source);

// A 16-bit mono WAV file at the codec's rate, whatever the size and type
// bits say.
std::optional<ExtractedSound> WriteNellymoserSound(const std::string& path, FlashSoundFormat format,
    std::uint32_t sampleCount, std::span<const std::uint8_t> data);

// The new file of a movie's sound: an MP3 file for MP3, a WAV file for the
// other codecs of SWF movies; nothing for any other codec, or when the file
// cannot be created.
std::unique_ptr<SoundFileWriter> OpenSoundFile(const std::string& path, FlashSoundFormat format);

// A sound's record before its file is written: channels, bits and rate of
// the file the codec yields.
ExtractedSound SoundRecord(const std::string& path, FlashSoundFormat format,
    std::uint32_t sampleCount, OutputFormat outputFormat);

} // namespace wavelory
