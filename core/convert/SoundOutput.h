#pragma once

#include "core/codecs/FlashSoundFormat.h"
#include "core/codecs/NellymoserNoise.h"
#include "core/codecs/SoundDataWriter.h"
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
//
// A sound becomes a file of its own format (MP3 copied; PCM, ADPCM,
// Nellymoser, G.711 and Speex in a WAV file; AAC as ADTS) or is converted to
// the target format (PCM encoded to MP3 or FLAC, MP3 and AAC decoded to WAV
// or FLAC, AAC also encoded to MP3). A sound that
// cannot be converted because nothing of it decodes keeps its own format.
class SoundOutput {
public:
    // What a finished sound holds.
    struct Written {
        OutputFormat format = OutputFormat::Wav;
        bool converted = false; // turned into the other format
        // As a player reading the file back sees it: rate, bits, channels
        // and frames of the PCM it decodes to; all 0 when nothing decodes.
        std::uint32_t sampleRate = 0;
        std::uint16_t bitsPerSample = 0;
        std::uint16_t channels = 0;
        std::uint64_t frames = 0;
        // The frames of the sound itself that went into the file, at its own
        // rate: copied as PCM, or decoded on the way. What a container's
        // claimed length is held to. Nothing for MP3 copied as it came,
        // which was not decoded.
        std::optional<std::uint64_t> sourceFrames;
        // What went otherwise than asked, in one sentence; empty when
        // nothing did.
        std::string warning;
    };

    // The output of a sound of `format` in `folder`, for `target`. Nothing
    // for a codec that is not converted (see Converts), or when the folder
    // takes no file; `error`, when given, then holds the system's error
    // number (0 for a codec not converted). `noise` is the source's (see
    // NellymoserNoise) and must outlive the output. `measureCopies` decodes a
    // copied MP3 on the way to learn its length, which a movie's sounds take
    // from their tags instead. `mp3Kbps`, when not 0, is the bitrate of MP3
    // encoding instead of the table's (see Mp3Sink).
    //
    // A target of AAC keeps an AAC sound as ADTS frames (see KeepAac); for
    // other sounds it stands for their own format.
    static std::unique_ptr<SoundOutput> Open(const std::string& folder, FlashSoundFormat format,
        OutputFormat target, NellymoserNoise& noise, bool measureCopies = false,
        int* error = nullptr, int mp3Kbps = 0);
    // Whether sounds of `format` have outputs at all.
    static bool Converts(FlashSoundFormat format);
    ~SoundOutput();
    SoundOutput(const SoundOutput&) = delete;
    SoundOutput& operator=(const SoundOutput&) = delete;

    // The sound's data as its container holds it.
    void AppendBytes(std::span<const std::uint8_t> bytes);
    void AppendAdpcm(BitSource& source, std::uint32_t frames);
    void AppendAdpcmUntilEnd(BitSource& source);
    void AppendNellymoser(std::span<const std::uint8_t> bytes);
    void AppendG711(std::span<const std::uint8_t> codes);
    // One packet of Speex frames.
    void AppendSpeex(std::span<const std::uint8_t> packet);
    void AppendAacConfig(std::span<const std::uint8_t> config);
    void AppendAacFrame(std::span<const std::uint8_t> frame);

    // Completes the file. Nothing when a write failed, or an AAC sound
    // decoded to nothing: the sound is lost and nothing of it stays.
    std::optional<Written> Finish();
    // Why Finish gave nothing: nothing decoded, else a write failed, with
    // the system's error number (0 when it gave none: LAME refused, or the
    // WAV size limit was reached).
    bool NothingDecoded() const;
    int WriteError() const;

    // The file, to be linked at its name once Finish has succeeded. Taking
    // it leaves the output empty: what remains can be dropped, with its
    // buffers and codec state, while the file waits for its name.
    PendingFile TakeFile();

    // The format of the file a sound yields before any conversion.
    static OutputFormat OwnFormat(FlashSoundFormat format);
    // The format nothing lossy is re-encoded for: MP3 copied, AAC as ADTS,
    // everything else decoded into WAV.
    static OutputFormat OriginalFormat(FlashSoundFormat format);

private:
    class Route;
    class Store;
    class EncodePcm;
    class DecodeMp3;
    class DecodeAac;
    class KeepAac;

    explicit SoundOutput(std::unique_ptr<Route> route);

    std::unique_ptr<Route> route_;
};

// ".mp3", ".wav", ".flac" or ".aac".
std::string_view ExtensionOf(OutputFormat format);

} // namespace wavelory
