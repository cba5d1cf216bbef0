#pragma once

#include "core/common/SoundRecords.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wavelory {

enum class ConversionStatus {
    Converted,
    // Converted, but damage cost sounds or samples: the warnings say which.
    Partial,
    Failed, // nothing of this conversion stays
    Cancelled, // nothing of this conversion stays
    Rejected, // never a source: not a SWF or FLV file its reader accepts
};

// What became of one source: the front ends make every text they show or
// print from it, and never read a text back.
struct ConversionResult {
    ConversionStatus status = ConversionStatus::Failed;
    // Why it failed or was rejected, in plain words ("no audio track");
    // empty otherwise.
    std::string reason;
    // What was wrong with a source that converted all the same, one sentence
    // each.
    std::vector<std::string> warnings;
    // The outputs as written, in the order their sounds ended (none for a
    // movie without sound, or unless converted).
    std::vector<ExtractedSound> outputs;
    // The fallback folder the outputs went to because the source's own took
    // no new file; empty when they went where they were meant to.
    std::string fallbackFolder;
    // The wall time the conversion took.
    double elapsedSeconds = 0;
    // The SHA-256 of the source file, 64 lower-case hex digits; empty unless
    // the conversion was asked for checksums, or when the file could not be
    // read.
    std::string sourceSha256;
    // It failed because the destination itself takes no file: the output
    // folder asked for, or the fallback folder after the source's own took
    // none, is read-only, forbidden or full. Every later source sent there
    // would fail the same way, so a batch may stop.
    bool destinationRefused = false;

    // Converted, wholly or in part: the outputs stand.
    bool converted() const
    {
        return status == ConversionStatus::Converted || status == ConversionStatus::Partial;
    }

    static ConversionResult Failure(std::string reason)
    {
        return Of(ConversionStatus::Failed, std::move(reason));
    }
    static ConversionResult Reject(std::string reason)
    {
        return Of(ConversionStatus::Rejected, std::move(reason));
    }
    static ConversionResult Cancel() { return Of(ConversionStatus::Cancelled, {}); }

private:
    static ConversionResult Of(ConversionStatus status, std::string reason)
    {
        ConversionResult result;
        result.status = status;
        result.reason = std::move(reason);
        return result;
    }
};

// "converted", "partial", "failed", "cancelled" or "rejected".
std::string_view StatusWord(ConversionStatus status);
// "event", "stream" or "video".
std::string_view SoundTypeWord(SoundType type);

// The reasons and warnings, as the conversions word them.
//
// An output folder that takes no file, whatever the system says why.
inline constexpr std::string_view kNoNewFilesReason = "the output folder takes no new files";
// Why an output could not be made, written or named, from the system's error
// number (0 when it gave none): "disk full", "the output folder takes no new
// files", "too many open files", else "cannot write the output: " and the
// system's own words.
std::string OutputFailureReason(int error);
// Whether the system's error number, met writing into a folder, says that
// the folder takes no file at all: a read-only file system, no permission,
// no space or quota left.
bool RefusesNewFiles(int error);
// Why an output could not be made in `folder`, a destination shared by the
// sources (an output folder or a fallback): for an error that
// RefusesNewFiles, "the output folder /x takes no new files: " and the
// system's words; else as OutputFailureReason(error).
std::string OutputFailureReason(int error, const std::string& folder);
// "the output folder /x takes no new files", and the system's words for
// `error` when it is not 0: whatever the error, a folder where no file can
// be made.
std::string NoNewFilesReason(const std::string& folder, int error);
// "cannot read the file: " and the system's own words.
std::string ReadFailureReason(int error);
// "unsupported sound format 7 (G.711 A-law)": a codec code and its name.
std::string UnsupportedFormatText(std::uint8_t codec);

} // namespace wavelory
