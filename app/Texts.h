#pragma once

#include "app/Version.h"
#include "core/common/SoundRecords.h"
#include "core/convert/ConversionResult.h"

#include <string>
#include <string_view>
#include <vector>

namespace wavelory {
struct BatchSummary;
struct SourceOutcome;
} // namespace wavelory

// The program's own texts: statuses, captions and messages, shared by the
// window and the command line so that both say the same thing.
namespace wavelory::texts {

inline constexpr std::string_view kAppTitle = "Wavelory";
inline constexpr std::string_view kVersionLine = version::kVersionLine;
// What `PROGRAM --version` prints, as GNU programs do: the program, the
// package and its version, then the licence.
std::string VersionText(std::string_view program);

// How a source is named in lists and messages: its path, or for an
// archive's entry the archive's path and the inner path after " › "
// ("pack.zip › games/intro.swf").
std::string SourceName(const std::string& path, const std::string& entry);
// The same for a source of the list.
std::string SourceNameOf(const SourceFile& source);
// A source named by its file's name rather than its path, an archive's entry
// after it: "intro.swf", "pack.zip › games/intro.swf".
std::string ShortNameOf(const SourceFile& source);

inline constexpr std::string_view kNoFilesInList = "There aren't files in list.";
inline constexpr std::string_view kSelectFileFirst = "You should select a file first.";

inline constexpr std::string_view kStatusConverting = "Converting";
inline constexpr std::string_view kStatusFailure = "Failure";
inline constexpr std::string_view kStatusCancelled = "Cancelled";
inline constexpr std::string_view kStatusRejected = "Rejected";

inline constexpr std::string_view kSearchingFiles = "Searching files...";

inline constexpr std::string_view kNoMp3ToAdd = "There aren't MP3 files to add.";
inline constexpr std::string_view kMergeParametersDiffer =
    "Some of MP3 files you are going to merge are in different encoding parameters (e.g. "
    "sample rate, channel or bitrate), which could cause playback problem of merged MP3.\n\n"
    "Strongly recommend you to remove the different encoding MP3 files or convert them to "
    "same encoding first before merge.\n\nDo you want to ignore this message and continue?";
// kMergeParametersDiffer with the files that differ listed after its first
// paragraph, one line each (MergeParameterDifferences): ten lines at most,
// the last of them "and 5 more" where there are more.
std::string MergeParametersDifferIn(const std::vector<std::string>& lines);
inline constexpr std::string_view kMergeFailed = "Failed to merge all MP3 into single one. Maybe "
                                                 "disk is full or some MP3 files didn't exist.";

// "%d Sound(s)"
std::string SoundCount(std::size_t count);
// A source's status cell: "2 Sound(s)", "Failure", "Cancelled" or "Rejected".
std::string StatusText(const ConversionResult& result);
// The status cell of the window, which tells a damaged movie from a whole
// one: "3 Sound(s), damaged"; else as StatusText. The command line keeps
// StatusText.
std::string WindowStatusText(const SourceOutcome& outcome);
// What the status cell's tooltip says: the reason, then each warning, one
// per line; empty when there is nothing to say.
std::string StatusTip(const ConversionResult& result);
// The details of one source, a line each, the warnings indented under
// their heading: "Source: ", "Status: ", "Reason: ", "Warnings:" and
// "Outputs: " with the outputs the source has now. Without an outcome the
// source was never converted.
std::string SourceDetails(const SourceFile& source, const SourceOutcome* outcome);
// A batch in a line: "24 files: 31 sounds saved, 2 damaged, 3 failed, 1
// cancelled", leaving out the counts that are 0 after the sounds saved.
std::string BatchSummaryLine(const BatchSummary& summary);
// The files of a batch that failed, converted damaged or were cancelled, a
// part for each under its heading, each file on its own line and each
// reason or warning indented on one of its own; then why the batch
// stopped, if it did.
std::string BatchDetails(const BatchSummary& summary);
// The headings of its damaged and cancelled parts; the failed part is
// headed as FailedToConvert.
inline constexpr std::string_view kDamagedFiles =
    "The following files are damaged: some of their sounds may be missing or cut short.";
inline constexpr std::string_view kCancelledFiles = "The following files were not converted: "
                                                    "the batch was cancelled.";
// The desktop notification's title when a batch ends; the summary line is
// its body.
inline constexpr std::string_view kBatchFinished = "Conversion finished";
// "[%d/%d] Converting %s...", where the files may be several, joined by ", ".
std::string BatchCaption(std::size_t number, std::size_t count, const std::string& fileNames);
// "Adding file %d of %d..."
std::string AddingCaption(std::size_t number, std::size_t count);
// "Failed to load the following files.\n\n%s", each file on its own line.
std::string FailedToLoad(const std::string& failureText);
// "Failed to convert the following files.\n\n%s", each file on its own line.
std::string FailedToConvert(const std::string& failureText);
// The last line of that list when a destination that takes no file stopped
// the batch: "The batch stopped: " and the reason.
std::string BatchStopped(const std::string& reason);
// A line of either list: "path: reason".
std::string FailedFile(const std::string& path, const std::string& reason);
// Whether to move outputs to the Trash: "Move 'a.mp3' to the Trash?", or
// for several their count and the first three names, "Move 5 files to the
// Trash: a.mp3, b.mp3, c.mp3 and 2 more?".
std::string MoveToTrashQuestion(const std::vector<std::string>& fileNames);
// Whether to delete for good the files the Trash did not take: "'a.mp3'
// could not be moved to the Trash. Delete it for good?", or "2 files could
// not be moved to the Trash: a.mp3, b.mp3. Delete them for good?".
std::string DeleteForGoodQuestion(const std::vector<std::string>& fileNames);
// Why the desktop did not do what the window asked of it, about a file
// named by its file name: "No program is set to open “x.mp3”.", "The file
// manager could not show “x.mp3”.", "“x.mp3” is no longer on disk.".
std::string NoProgramToOpen(const std::string& fileName);
std::string FileManagerCouldNotShow(const std::string& fileName);
std::string FileIsGone(const std::string& fileName);
// "File '%s' don't exist."
std::string MergeInputMissing(const std::string& path);
// "Invalid file name. '%s' has existed in MP3 list."
std::string MergeOutputIsInput(const std::string& fileName);
// "Successfully merge %d MP3 files to '%s'." and, for the window, the
// question whether to play it.
std::string MergeSucceeded(std::size_t count, const std::string& fileName);
std::string MergeSucceededPlayQuestion(std::size_t count, const std::string& fileName);

// What the window's player says of the output it shows.
inline constexpr std::string_view kOutputFileMissing = "The file is missing.";
inline constexpr std::string_view kOutputCannotBePlayed = "The file cannot be played.";
inline constexpr std::string_view kNoWaveform = "No waveform: the file is damaged or cut short.";
// "This system cannot play AAC files.", when no decoder for the format is
// installed.
std::string CannotPlayFormat(OutputFormat format);

} // namespace wavelory::texts
