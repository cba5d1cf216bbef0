#pragma once

#include "core/codecs/FlashSoundFormat.h"
#include "core/codecs/SoundFileWriter.h"
#include "core/common/SoundRecords.h"

#include <cstdint>
#include <memory>

namespace wavelory {

// The streaming sound of one timeline, from its head to its end.
struct SoundStreamState {
    FlashSoundFormat format;
    std::uint16_t samplesPerBlock = 0;
    // Null when no file exists: before a head, for a codec that yields no
    // file, or when creating the file failed (the blocks are still counted).
    std::unique_ptr<SoundFileWriter> output;
    // The running record; its sample count grows with every block.
    ExtractedSound record;

    bool open() const { return output != nullptr; }
};

} // namespace wavelory
