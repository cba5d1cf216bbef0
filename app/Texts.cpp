#include "app/Texts.h"

#include "app/RowTexts.h"
#include "core/common/Concat.h"

namespace wavelory::texts {

std::string VersionText(std::string_view program)
{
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

std::string StatusText(const ConversionResult& result)
{
    switch (result.status) {
    case ConversionStatus::Converted:
    case ConversionStatus::Partial:
        return SoundCount(result.outputs.size());
    case ConversionStatus::Failed:
        return std::string(kStatusFailure);
    case ConversionStatus::Cancelled:
        return std::string(kStatusCancelled);
    case ConversionStatus::Rejected:
        return std::string(kStatusRejected);
    }
    return std::string(kStatusFailure);
}

std::string StatusTip(const ConversionResult& result)
{
    std::string tip = result.reason;
    for (const std::string& warning : result.warnings) {
        if (!tip.empty())
            tip += '\n';
        tip += warning;
    }
    return tip;
}

std::string BatchCaption(std::size_t number, std::size_t count, const std::string& fileNames)
{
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
    constexpr std::size_t kMostLines = 10;
    const std::string_view question = kMergeParametersDiffer;
    const std::size_t paragraphEnd = question.find("\n\n");
    if (lines.empty() || paragraphEnd == std::string_view::npos)
        return std::string(question);
    const std::size_t listed = lines.size() <= kMostLines ? lines.size() : kMostLines - 1;
    std::string list;
    for (std::size_t i = 0; i < listed; ++i)
        list += Concat(i == 0 ? "" : "\n", lines[i]);
    if (listed < lines.size())
        list += Concat("\nand ", std::to_string(lines.size() - listed), " more");
    return Concat(question.substr(0, paragraphEnd + 2), list, question.substr(paragraphEnd));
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
    if (entry.empty())
        return path;
    return path + " \u203A " + entry;
}

std::string SourceNameOf(const SourceFile& source)
{
    return SourceName(source.path, source.entry ? source.entry->path : std::string());
}

} // namespace wavelory::texts
