#pragma once

#include "core/codecs/FlashSoundFormat.h"
#include "core/codecs/SoundFileWriter.h"
#include "core/common/BitSource.h"
#include "core/common/PendingFile.h"
#include "core/common/SoundRecords.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace wavelory {

// One sound on its way into its output: its data goes straight through the
// pipeline (copied, or decoded and encoded) into a file that nobody sees
// until it is complete and named (PendingFile). Nothing is written anywhere
// else on the way.
class SoundOutput {
public:
    // What a finished sound holds.
    struct Written {
        OutputFormat format = OutputFormat::Wav;
        // The sound was turned into the other format.
        bool converted = false;
        // The rate of a converted MP3 file (LAME may choose another).
        std::uint32_t sampleRate = 0;
        std::uint16_t bitsPerSample = 0;
    };

    // The output of a sound of `format` in `folder`: its own format's file
    // (MP3 copied, PCM in a WAV file), converted to `target` when that
    // differs. Nothing for a codec that is not converted, or when the folder
    // takes no file.
    static std::unique_ptr<SoundOutput> Open(
        const std::string& folder, FlashSoundFormat format, OutputFormat target);
    ~SoundOutput();

    void AppendBytes(std::span<const std::uint8_t> bytes);
    void AppendAdpcm(BitSource& source, std::uint32_t frames);
    void AppendAdpcmUntilEnd(BitSource& source);
    void AppendNellymoser(std::span<const std::uint8_t> bytes);

    // Completes the file. Nothing when a write failed: the sound is lost and
    // nothing of it stays.
    std::optional<Written> Finish();

    // The file, to be linked at its name once Finish has succeeded.
    PendingFile& file() { return file_; }

    // The format of the file the sound yields before any conversion.
    static OutputFormat OwnFormat(FlashSoundFormat format)
    {
        return format.codec == kFlashCodecMp3 ? OutputFormat::Mp3 : OutputFormat::Wav;
    }

private:
    SoundOutput(PendingFile file, FlashSoundFormat format);

    PendingFile file_;
    FlashSoundFormat format_;
    std::unique_ptr<SoundFileWriter> writer_;
};

// ".mp3" or ".wav".
std::string_view ExtensionOf(OutputFormat format);

} // namespace wavelory
