#include "app/BatchConverter.h"
#include "app/RowTexts.h"
#include "app/SourceIntake.h"
#include "app/Texts.h"
#include "cli/Commands.h"
#include "cli/HeadlessWindow.h"
#include "cli/Interrupt.h"
#include "cli/Json.h"
#include "cli/Manifest.h"
#include "cli/Messages.h"
#include "cli/SourceArguments.h"
#include "cli/TerminalProgress.h"
#include "core/common/Concat.h"
#include "core/common/FileSystem.h"
#include "core/convert/SoundOutput.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <unordered_map>

namespace wavelory::cli {
namespace {

const char* KindName(SourceKind kind)
{
    return kind == SourceKind::Swf ? "swf" : "flv";
}

// Seconds to the millisecond; null when the rate is unknown.
void AddSeconds(JsonObject& object, const ExtractedSound& sound)
{
    if (sound.sampleRate == 0) {
        object.AddNull("seconds");
        return;
    }
    const double seconds = static_cast<double>(sound.sampleCount) / sound.sampleRate;
    object.AddNumber("seconds", std::round(seconds * 1000) / 1000);
}

std::string OutputsJson(const std::vector<ExtractedSound>& outputs)
{
    std::string list = "[";
    for (const ExtractedSound& sound : outputs) {
        if (list.size() > 1)
            list += ",";
        JsonObject output;
        output.Add("path", sound.path)
            .Add("format", ExtensionOf(sound.format).substr(1))
            .Add("channels", std::int64_t{sound.channels})
            .Add("bitsPerSample", std::int64_t{sound.bitsPerSample})
            .Add("sampleRate", std::int64_t{sound.sampleRate})
            .Add("sampleCount", std::int64_t{sound.sampleCount});
        AddSeconds(output, sound);
        output.Add("onDisk", sound.onDisk);
        list += output.Text();
    }
    return list + "]";
}

std::string WarningsJson(const ConversionResult& result)
{
    std::string list = "[";
    for (const std::string& warning : result.warnings) {
        if (list.size() > 1)
            list += ",";
        list += JsonString(warning);
    }
    return list + "]";
}

// "0.42 s": a conversion's time, as -v tells it.
std::string Seconds(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", seconds);
    return text;
}

// A refused path has no kind of its own; its name may still tell one.
std::optional<const char*> KindOfRefused(const std::string& path)
{
    if (files::HasExtension(path, ".swf"))
        return "swf";
    if (files::HasExtension(path, ".flv"))
        return "flv";
    return std::nullopt;
}

// One source's line: every status has the same members. The source's size
// and modification time, as they were when the batch began, let a later
// --resume tell that it is the same file.
std::string JsonLine(const std::string& path, std::optional<const char*> kind,
    const ConversionResult& result, const std::vector<ExtractedSound>& outputs,
    const std::optional<FileStamp>& stamp)
{
    JsonObject object;
    object.Add("source", path);
    if (kind)
        object.Add("kind", *kind);
    else
        object.AddNull("kind");
    object.Add("status", StatusWord(result.status))
        .Add("sounds", static_cast<std::int64_t>(outputs.size()))
        .Add("text", texts::StatusText(result));
    if (result.reason.empty())
        object.AddNull("reason");
    else
        object.Add("reason", result.reason);
    object.AddRaw("warnings", WarningsJson(result)).AddRaw("outputs", OutputsJson(outputs));
    if (stamp)
        object.Add("size", stamp->size).Add("mtime", stamp->mtime);
    else
        object.AddNull("size").AddNull("mtime");
    return object.Text();
}

std::string TextLines(const std::string& path, const ConversionResult& result,
    const std::vector<ExtractedSound>& outputs)
{
    // Quiet keeps the sources that did not convert.
    if (result.converted() && CurrentVerbosity() == Verbosity::Quiet)
        return {};
    const std::string status = texts::StatusText(result);
    std::string text = path + ": " + status;
    if (!result.reason.empty())
        text += " (" + result.reason + ")";
    text += "\n";
    for (const std::string& warning : result.warnings)
        text += "    warning: " + warning + "\n";
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const OutputRowTexts row = MakeOutputRowTexts(i + 1, outputs[i]);
        text += "    " + row[kOutputPath].text + "  " + row[kOutputFormat].text + "  " +
            row[kOutputLength].text + "  " + row[kOutputBits].text + " bits  " +
            row[kOutputFrequency].text + "  " + row[kOutputChannels].text + "\n";
    }
    return text;
}

// The sources' lines in the order the sources were given, whatever order
// they are known in: a refusal found while the list is made waits for the
// conversions of the sources before it.
class OrderedLines {
public:
    explicit OrderedLines(std::size_t count)
        : lines_(count)
    {
    }

    void Set(std::size_t position, std::string text)
    {
        if (position >= lines_.size() || lines_[position])
            return;
        lines_[position] = std::move(text);
        while (next_ < lines_.size() && lines_[next_]) {
            Print(*lines_[next_]);
            ++next_;
        }
    }
    // What is known, when the rest will never be.
    void PrintKnown()
    {
        for (; next_ < lines_.size(); ++next_) {
            if (lines_[next_])
                Print(*lines_[next_]);
        }
    }

private:
    static void Print(const std::string& text)
    {
        if (text.empty())
            return;
        ClearProgressLine();
        std::fputs(text.c_str(), stdout);
        std::fflush(stdout);
    }

    std::vector<std::optional<std::string>> lines_;
    std::size_t next_ = 0;
};

// Where the outputs of a source found under the folder argument `root` go
// below `outputDir`: at its place relative to `root`. A source given itself,
// or that a shortcut leads to outside `root`, goes straight into
// `outputDir`.
std::string OutputFolderOf(
    const std::string& outputDir, const std::string& root, const std::string& path)
{
    if (root.empty())
        return outputDir;
    const std::filesystem::path relative =
        std::filesystem::path(path).parent_path().lexically_relative(root);
    if (relative.empty() || *relative.begin() == "..")
        return outputDir;
    if (relative == ".")
        return outputDir;
    return (std::filesystem::path(outputDir) / relative).lexically_normal().string();
}

} // namespace

int RunConvert(const Options& options)
{
    const auto started = std::chrono::steady_clock::now();
    HeadlessWindow window(stderr);
    HeadlessSourceList sourceList;
    HeadlessOutputList outputList;
    SourceCollection sources;

    // With --resume, what an earlier run converted is skipped, and each new
    // result goes to the manifest the moment it is known.
    std::optional<ManifestAppender> manifest;
    ConvertedSources done;
    if (!options.resume.empty()) {
        done = ReadManifest(options.resume, [&](std::size_t line) {
            PrintNote(options.resume + ": line " + std::to_string(line) + " is no result, ignored");
        });
        int error = 0;
        manifest = ManifestAppender::Open(options.resume, &error);
        if (!manifest) {
            PrintError(options.resume + ": " + std::strerror(error));
            return kExitFailure;
        }
    }

    const std::vector<SourceArgument> arguments = ExpandSourceArguments(options.paths);
    std::unordered_map<std::string, std::size_t> positionOf;
    for (std::size_t i = 0; i < arguments.size(); ++i)
        positionOf.emplace(arguments[i].path, i);
    OrderedLines lines(arguments.size());
    std::unordered_map<std::string, std::optional<FileStamp>> stamps;
    std::size_t converted = 0;
    std::size_t partial = 0;
    std::size_t skipped = 0;
    std::size_t failed = 0;
    const auto tell = [&](const std::string& path, std::optional<const char*> kind,
                          const ConversionResult& result,
                          const std::vector<ExtractedSound>& outputs) {
        if (result.status == ConversionStatus::Converted)
            ++converted;
        else if (result.status == ConversionStatus::Partial)
            ++partial;
        else
            ++failed;
        const auto stamp = stamps.find(path);
        const std::string json = JsonLine(
            path, kind, result, outputs, stamp != stamps.end() ? stamp->second : StampOf(path));
        if (manifest && !manifest->Append(json))
            PrintError(options.resume + ": cannot add a result: " + std::strerror(errno));
        const auto found = positionOf.find(path);
        if (found != positionOf.end())
            lines.Set(found->second, options.json ? json + "\n" : TextLines(path, result, outputs));
    };
    const auto refuse = [&](const std::string& path, const std::string& reason) {
        tell(path, KindOfRefused(path), ConversionResult::Reject(reason), {});
    };

    std::vector<std::string> paths;
    // A source given twice keeps the place it was first found at.
    std::unordered_map<std::string, std::string> outputFolders;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const SourceArgument& argument = arguments[i];
        if (!argument.refusal.empty()) {
            refuse(argument.path, argument.refusal);
            continue;
        }
        const std::optional<FileStamp> stamp = StampOf(argument.path);
        if (const auto earlier = done.find(argument.path); earlier != done.end() && stamp &&
            stamp->size == earlier->second.size && stamp->mtime == earlier->second.mtime) {
            ++skipped;
            lines.Set(i, {});
            continue;
        }
        paths.push_back(argument.path);
        stamps.try_emplace(argument.path, stamp);
        if (!options.outputDir.empty())
            outputFolders.try_emplace(argument.path,
                OutputFolderOf(AbsolutePath(options.outputDir), argument.root, argument.path));
    }
    SourceIntake intake(sources, sourceList, window);
    intake.setRejected(refuse);
    intake.addPaths(paths);
    if (InterruptRequested()) {
        lines.PrintKnown();
        PrintError("cancelled");
        return kExitFailure;
    }

    std::vector<SourceFile*> batch;
    for (const std::unique_ptr<SourceFile>& source : sources)
        batch.push_back(source.get());
    if (!batch.empty()) {
        BatchConverter converter(sources, sourceList, outputList, window);
        if (options.jobs != 0)
            converter.setWorkers(options.jobs);
        converter.setNaming(options.naming);
        if (!options.outputDir.empty()) {
            converter.setOutputFolders([&](const std::string& path) {
                const auto found = outputFolders.find(path);
                return found != outputFolders.end() ? found->second
                                                    : AbsolutePath(options.outputDir);
            });
        }
        converter.setOverwrite(options.overwrite);
        // Each failure is told as its source ends.
        converter.setFailureSummary(false);
        converter.setSourceFinished([&](const SourceFile& source, const ConversionResult& result) {
            tell(source.path, KindName(source.kind), result, source.outputs);
            if (!result.fallbackFolder.empty())
                PrintNote(source.path + ": outputs go to " + result.fallbackFolder +
                    ": its own folder takes no new files");
            PrintDetail(Concat(source.path, ": ", StatusWord(result.status), " in ",
                Seconds(result.elapsedSeconds)));
        });
        converter.run(batch, options.outputChoice);
    }
    lines.PrintKnown();

    if (arguments.empty())
        PrintNote("found no SWF or FLV file");
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (manifest) {
        PrintNote(std::to_string(converted) + " converted, " +
            (partial != 0 ? std::to_string(partial) + " partial, " : std::string()) +
            std::to_string(skipped) + " skipped, " + std::to_string(failed) + " failed");
    }
    PrintDetail(Concat("converted ", std::to_string(converted + partial), " of ",
        std::to_string(arguments.size()), arguments.size() == 1 ? " source" : " sources", " in ",
        Seconds(seconds)));
    // Damage is never success: a partial source counts as a failure here.
    return failed == 0 && partial == 0 ? kExitSuccess : kExitFailure;
}

} // namespace wavelory::cli
