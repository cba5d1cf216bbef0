#pragma once

#include "core/codecs/FlashSoundFormat.h"
#include "core/codecs/NellymoserNoise.h"
#include "core/codecs/SoundPacket.h"
#include "core/common/PendingFile.h"
#include "core/common/SoundRecords.h"
#include "core/common/WorkShare.h"
#include "core/transcode/PcmSink.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wavelory {

// One sound on its way into its output: its packets go straight through the
// pipeline into a file that nobody sees until it is complete and named
// (PendingFile). Nothing is written anywhere else on the way.
//
// A sound takes one of three routes: copied (MP3 into an MP3 file, counted
// from its frame headers), kept (AAC as ADTS frames), or decoded (by the
// decoder MakeStreamDecoder chooses) into a sink: WAV, FLAC or MP3 by LAME.
// A sound that cannot be converted because nothing of it decodes keeps its
// own format.
class SoundOutput {
public:
    // What a finished sound holds: the file's own facts, as its sink
    // counted them.
    struct Written {
        WrittenSound sound;
        bool converted = false; // turned into another format than its own
        // What went otherwise than asked or than a player would have it, one
        // sentence each.
        std::vector<std::string> warnings;
    };

    // What is asked of the files beyond their format.
    struct Finishing {
        // MP3s encoded by LAME begin with its Info frame (see Mp3Sink).
        bool gapless = false;
        // The file is to be tagged once finished: a WAV file leaves room
        // under its size limit for the tag (kWavTagRoom).
        bool tagged = false;
        // Where long sounds offer segments of their encoding to other
        // threads (see SegmentedMp3Sink); none: all on the converting one.
        WorkShare* share = nullptr;
    };

    // The output of `sound` in `folder`, as `choice` and `finishing` ask
    // (see TargetOf). Nothing for a codec that is not converted (see
    // Converts), or when the folder takes no file; `error`, when given, then
    // holds the system's error number (0 for a codec not converted). `noise`
    // is the source's (see NellymoserNoise) and must outlive the output.
    static std::unique_ptr<SoundOutput> Open(const std::string& folder,
        const SoundDescription& sound, const OutputChoice& choice, const Finishing& finishing,
        NellymoserNoise& noise, int* error = nullptr);
    // The format a sound of `format` is written in as `choice` asks: its
    // original format (OriginalFormat), or the format chosen; AAC is kept
    // (as ADTS frames) only in its original format.
    static OutputFormat TargetOf(const OutputChoice& choice, FlashSoundFormat format);
    // Whether sounds of `format` have outputs at all.
    static bool Converts(FlashSoundFormat format);
    ~SoundOutput();
    SoundOutput(const SoundOutput&) = delete;
    SoundOutput& operator=(const SoundOutput&) = delete;

    // The sound's next packet.
    void Feed(const SoundPacket& packet);

    // Completes the file. Nothing when a write failed, or an AAC sound
    // decoded to nothing: the sound is lost and nothing of it stays.
    std::optional<Written> Finish();
    // Why Finish gave nothing: nothing decoded, else a write failed, with
    // the system's error number (0 when it gave none: LAME refused).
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
    class Copy;
    class Decode;
    class KeepAac;

    explicit SoundOutput(std::unique_ptr<Route> route);

    std::unique_ptr<Route> route_;
};

// The record of a file as its sink wrote it; the path and its place on disk
// are the caller's to fill in.
ExtractedSound RecordOfWritten(const WrittenSound& written);

// ".mp3", ".wav", ".flac" or ".aac".
std::string_view ExtensionOf(OutputFormat format);

} // namespace wavelory
