/*
 * Builds the program's texts from statuses, outcomes, batch summaries and name lists. Status cells
 * and details both come from one private switch on ConversionStatus. Batch details are gathered
 * per status group from the summary's problems and joined with blank lines. Long name lists are
 * capped, with the overflow counted as "and N more".
 */
#include "app/Texts.h"

#include "app/BatchSummary.h"
#include "app/RowTexts.h"
#include "app/SourceOutcome.h"
#include "core/common/Concat.h"
#include "core/common/FileSystem.h"

#include <algorithm>
#include <utility>

namespace wavelory::texts {

std::string VersionText(std::string_view program)
{
    // The package title and full version follow the program's name on the first line. The licence
    // lines are fixed text.
    return Concat(program, " (", kAppTitle, ") ", version::kFullVersion,
        "\n"
        "License MIT: <https://opensource.org/licenses/MIT>.\n"
        "This is free software: you are free to change and redistribute it.\n"
        "There is NO WARRANTY, to the extent permitted by law.\n");
}

std::string SoundCount(std::size_t count)
{
    return std::to_string(count) + " Sound(s)";
}

namespace {

// Converted and Partial both show the sound count. Only WindowStatusText marks Partial as damaged.
std::string StatusTextOf(ConversionStatus status, std::size_t sounds)
{
    switch (status) {
    case ConversionStatus::Converted:
    case ConversionStatus::Partial:
        return SoundCount(sounds);
    case ConversionStatus::Failed:
        return std::string(kStatusFailure);
    case ConversionStatus::Cancelled:
        return std::string(kStatusCancelled);
    case ConversionStatus::Rejected:
        return std::string(kStatusRejected);
    }
    // Reached only for a value outside the enum, which shows as a failure, as it does in StateOf.
    return std::string(kStatusFailure);
}

} // namespace

std::string StatusText(const ConversionResult& result)
{
    return StatusTextOf(result.status, result.outputs.size());
}

std::string WindowStatusText(const SourceOutcome& outcome)
{
    std::string text = StatusTextOf(outcome.status, outcome.sounds);
    if (outcome.status == ConversionStatus::Partial)
        text += ", damaged";
    return text;
}

std::string StatusTip(const ConversionResult& result)
{
    std::string tip = result.reason;
    for (const std::string& warning : result.warnings) {
        // A newline goes before each piece but the first. With an empty reason the tip starts at
        // the first warning, and no newline trails.
        if (!tip.empty())
            tip += '\n';
        tip += warning;
    }
    return tip;
}

namespace {

constexpr std::string_view kIndent = "    ";

void AppendIndented(std::string& text, const std::string& line)
{
    text += Concat(kIndent, line, "\n");
}

} // namespace

std::string SourceDetails(const SourceFile& source, const SourceOutcome* outcome)
{
    std::string text = Concat("Source: ", SourceNameOf(source), "\n");
    text += Concat("Status: ", outcome ? WindowStatusText(*outcome) : "Not converted", "\n");
    if (outcome && !outcome->reason.empty())
        text += Concat("Reason: ", outcome->reason, "\n");
    if (outcome && !outcome->warnings.empty()) {
        text += "Warnings:\n";
        for (const std::string& warning : outcome->warnings)
            AppendIndented(text, warning);
    }
    // Taken from the source itself rather than from outcome->sounds; the two are separate counts.
    text += "Outputs: ";
    text += std::to_string(source.outputs.size());
    text += '\n';
    return text;
}

namespace {

// "1 file", "2 files".
std::string Counted(std::size_t count, std::string_view one, std::string_view many)
{
    std::string text = std::to_string(count);
    text += ' ';
    text += count == 1 ? one : many;
    return text;
}

} // namespace

std::string BatchSummaryLine(const BatchSummary& summary)
{
    // The sounds count is always written, even at zero. For example, 1 file and 0 sounds give "1
    // file: 0 sounds saved".
    std::string line = Concat(Counted(summary.files, "file", "files"), ": ",
        Counted(summary.soundsSaved, "sound saved", "sounds saved"));
    // The order is fixed: damaged, failed, cancelled. Each nonzero count is appended as ", N
    // word", with no singular form.
    const std::pair<std::size_t, std::string_view> parts[] = {
        {summary.damaged, "damaged"}, {summary.failed, "failed"}, {summary.cancelled, "cancelled"}};
    for (const auto& [count, word] : parts) {
        if (count == 0)
            continue;
        line += ", ";
        line += std::to_string(count);
        line += ' ';
        line += word;
    }
    return line;
}

std::string BatchDetails(const BatchSummary& summary)
{
    // The failed files first, as the user most needs them; a rejected file
    // failed too.
    const auto part = [&](std::initializer_list<ConversionStatus> statuses) {
        std::string lines;
        for (const BatchProblem& problem : summary.problems) {
            if (std::find(statuses.begin(), statuses.end(), problem.status) == statuses.end())
                continue;
            lines += problem.name + "\n";
            if (!problem.reason.empty())
                AppendIndented(lines, problem.reason);
            for (const std::string& warning : problem.warnings)
                AppendIndented(lines, warning);
        }
        return lines;
    };
    std::vector<std::string> parts;
    // Failed and Rejected share one part, headed by FailedToConvert's sentence and a blank line.
    if (std::string failed = part({ConversionStatus::Failed, ConversionStatus::Rejected});
        !failed.empty())
        parts.push_back(FailedToConvert(failed));
    if (std::string damaged = part({ConversionStatus::Partial}); !damaged.empty())
        parts.push_back(Concat(kDamagedFiles, "\n\n", damaged));
    if (std::string cancelled = part({ConversionStatus::Cancelled}); !cancelled.empty())
        parts.push_back(Concat(kCancelledFiles, "\n\n", cancelled));
    // The stop reason comes last even when no file failed. It ends in its own newline, like the
    // parts.
    if (!summary.stopReason.empty())
        parts.push_back(BatchStopped(summary.stopReason) + "\n");
    std::string text;
    // Every part ends in a newline, so the one added between parts leaves a blank line. The text
    // is empty when no problem matched and the batch did not stop.
    for (const std::string& piece : parts) {
        if (!text.empty())
            text += '\n';
        text += piece;
    }
    return text;
}

std::string BatchCaption(std::size_t number, std::size_t count, const std::string& fileNames)
{
    // For example, 2, 7 and "a.swf" give "[2/7] Converting a.swf...".
    return Concat(
        "[", std::to_string(number), "/", std::to_string(count), "] Converting ", fileNames, "...");
}

std::string AddingCaption(std::size_t number, std::size_t count)
{
    return "Adding file " + std::to_string(number) + " of " + std::to_string(count) + "...";
}

std::string FailedToLoad(const std::string& failureText)
{
    return "Failed to load the following files.\n\n" + failureText;
}

std::string FailedToConvert(const std::string& failureText)
{
    return "Failed to convert the following files.\n\n" + failureText;
}

std::string BatchStopped(const std::string& reason)
{
    return "The batch stopped: " + reason;
}

std::string FailedFile(const std::string& path, const std::string& reason)
{
    return path + ": " + reason;
}

namespace {

// The first three names at most: "a.mp3, b.mp3, c.mp3 and 2 more".
std::string FirstNames(const std::vector<std::string>& fileNames)
{
    constexpr std::size_t kNamesShown = 3;
    std::string names;
    // Names are joined by ", " only, with no final "and". Five names show three and "and 2 more".
    for (std::size_t i = 0; i < fileNames.size() && i < kNamesShown; ++i)
        names += (i == 0 ? "" : ", ") + fileNames[i];
    if (fileNames.size() > kNamesShown)
        names += " and " + std::to_string(fileNames.size() - kNamesShown) + " more";
    return names;
}

std::string FileCount(const std::vector<std::string>& fileNames)
{
    return std::to_string(fileNames.size()) + " files";
}

} // namespace

std::string MoveToTrashQuestion(const std::vector<std::string>& fileNames)
{
    // Exactly one file is named alone in quotes; every other size takes the count-and-names form.
    if (fileNames.size() == 1)
        return "Move '" + fileNames[0] + "' to the Trash?";
    return Concat("Move ", FileCount(fileNames), " to the Trash: ", FirstNames(fileNames), "?");
}

std::string DeleteForGoodQuestion(const std::vector<std::string>& fileNames)
{
    if (fileNames.size() == 1)
        return "'" + fileNames[0] + "' could not be moved to the Trash. Delete it for good?";
    return Concat(FileCount(fileNames), " could not be moved to the Trash: ", FirstNames(fileNames),
        ". Delete them for good?");
}

std::string MergeParametersDifferIn(const std::vector<std::string>& lines)
{
    // At most ten lines in all: up to ten are listed whole, or else nine plus "and N more". For
    // example, 15 lines give 9 and "and 6 more".
    constexpr std::size_t kMostLines = 10;
    const std::string_view question = kMergeParametersDiffer;
    const std::size_t paragraphEnd = question.find("\n\n");
    // With no lines, or no paragraph break to insert at, the question is returned unchanged.
    if (lines.empty() || paragraphEnd == std::string_view::npos)
        return std::string(question);
    const std::size_t listed = lines.size() <= kMostLines ? lines.size() : kMostLines - 1;
    std::string list;
    for (std::size_t i = 0; i < listed; ++i)
        list += Concat(i == 0 ? "" : "\n", lines[i]);
    if (listed < lines.size())
        list += Concat("\nand ", std::to_string(lines.size() - listed), " more");
    // The first piece keeps the first paragraph with its "\n\n", and the second starts at that
    // same break. The list therefore stands as a paragraph of its own between them.
    return Concat(question.substr(0, paragraphEnd + 2), list, question.substr(paragraphEnd));
}

std::string NoProgramToOpen(const std::string& fileName)
{
    return Concat("No program is set to open \u201C", fileName, "\u201D.");
}

std::string FileManagerCouldNotShow(const std::string& fileName)
{
    return Concat("The file manager could not show \u201C", fileName, "\u201D.");
}

std::string FileIsGone(const std::string& fileName)
{
    return Concat("\u201C", fileName, "\u201D is no longer on disk.");
}

std::string MergeInputMissing(const std::string& path)
{
    return "File '" + path + "' don't exist.";
}

std::string MergeOutputIsInput(const std::string& fileName)
{
    return "Invalid file name. '" + fileName + "' has existed in MP3 list.";
}

std::string MergeSucceeded(std::size_t count, const std::string& fileName)
{
    return "Successfully merge " + std::to_string(count) + " MP3 files to '" + fileName + "'.";
}

std::string MergeSucceededPlayQuestion(std::size_t count, const std::string& fileName)
{
    return MergeSucceeded(count, fileName) + "\n\nDo you want play '" + fileName + "'?";
}

std::string CannotPlayFormat(OutputFormat format)
{
    return Concat("This system cannot play ", FormatName(format), " files.");
}

std::string SourceName(const std::string& path, const std::string& entry)
{
    // An empty entry means a plain file, named by its path alone.
    if (entry.empty())
        return path;
    return path + " \u203A " + entry;
}

std::string SourceNameOf(const SourceFile& source)
{
    // A source outside an archive has no entry and passes an empty one.
    return SourceName(source.path, source.entry ? source.entry->path : std::string());
}

std::string ShortNameOf(const SourceFile& source)
{
    // Only the archive's own path is shortened to its file name; the entry keeps its full inner
    // path.
    return SourceName(files::FileName(source.path), source.entry ? source.entry->path : "");
}

} // namespace wavelory::texts
