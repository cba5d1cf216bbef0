#pragma once

#include "app/ListCells.h"
#include "app/SourceProbe.h"
#include "core/common/SoundRecords.h"

#include <array>
#include <cstdint>
#include <string>

// The cells of the rows of every list, sources and outputs in the main
// window, MP3 files and sources in the merge dialog: each shows a text and
// sorts by a value made from the same record. A column sorts as its texts
// always did: lengths by the whole seconds they show, rates by Hz,
// dimensions by width, and every column of the merge dialog, "No." too, as
// text. Every length is its whole seconds, rounded down (WholeSeconds).
namespace wavelory {

enum SourceColumn {
    kSourceNumber,
    kSourceFile,
    kSourceStatus,
    kSourceVersion,
    kSourceDimension,
    kSourceLength,
    kSourceRate,
    kSourceFrames,
    kSourcePath,
    kSourceColumnCount
};
using SourceRowTexts = std::array<ListCell, kSourceColumnCount>;

enum OutputColumn {
    kOutputNumber,
    kOutputFile,
    kOutputFormat,
    kOutputLength,
    kOutputBits,
    kOutputFrequency,
    kOutputChannels,
    kOutputPath,
    kOutputColumnCount
};
using OutputRowTexts = std::array<ListCell, kOutputColumnCount>;

enum MergeMp3Column {
    kMergeMp3Number,
    kMergeMp3File,
    kMergeMp3Time,
    kMergeMp3Rate,
    kMergeMp3Type,
    kMergeMp3Bits,
    kMergeMp3Path,
    kMergeMp3ColumnCount
};
using MergeMp3RowTexts = std::array<ListCell, kMergeMp3ColumnCount>;

enum MergeSourceColumn {
    kMergeSourceNumber,
    kMergeSourceFile,
    kMergeSourceSounds,
    kMergeSourcePath,
    kMergeSourceColumnCount
};
using MergeSourceRowTexts = std::array<ListCell, kMergeSourceColumnCount>;

// A new source row; "Status" stays empty. `number` is the row's "No.".
SourceRowTexts MakeSourceRowTexts(std::size_t number, const std::string& path,
    const SourceDetails& details, const std::string& entry = {});
OutputRowTexts MakeOutputRowTexts(std::size_t number, const ExtractedSound& sound);
MergeMp3RowTexts MakeMergeMp3RowTexts(std::size_t number, const ExtractedSound& sound);
MergeSourceRowTexts MakeMergeSourceRowTexts(std::size_t number, const SourceFile& source);

// The whole seconds of a length of `count` units at `perSecond` units a
// second, rounded down, as every list shows lengths; 0 when the rate is
// unknown (0).
std::uint64_t WholeSeconds(std::uint64_t count, std::uint64_t perSecond);
// The same of a length in seconds; 0 for a negative one or no number.
std::uint64_t WholeSeconds(double seconds);

// "%02d:%02d", minutes and seconds; minutes grow past 99 as needed.
std::string MinutesSeconds(std::uint64_t seconds);
// "%02d:%02d:%02d"
std::string HoursMinutesSeconds(std::uint64_t seconds);
// "%.1f kHz"
std::string Kilohertz(std::uint32_t rate);
// "MP3", "WAV", "FLAC" or "AAC".
const char* FormatName(OutputFormat format);
// "Mono" for one channel, "Stereo" otherwise.
std::string ChannelsText(std::uint16_t channels);

} // namespace wavelory
