#include "app/BatchConverter.h"
#include "app/RowTexts.h"
#include "app/SourceIntake.h"
#include "app/Texts.h"
#include "cli/Commands.h"
#include "cli/HeadlessWindow.h"
#include "cli/Interrupt.h"
#include "cli/Json.h"
#include "cli/Messages.h"
#include "cli/SourceArguments.h"
#include "cli/TerminalProgress.h"
#include "core/common/FileSystem.h"

#include <chrono>
#include <cmath>
#include <cstdio>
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
            .Add("format", sound.format == OutputFormat::Mp3 ? "mp3" : "wav")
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

// A refused path has no kind of its own; its name may still tell one.
std::optional<const char*> KindOfRefused(const std::string& path)
{
    if (files::HasExtension(path, ".swf"))
        return "swf";
    if (files::HasExtension(path, ".flv"))
        return "flv";
    return std::nullopt;
}

// One source's line: every status has the same members.
std::string JsonLine(const std::string& path, std::optional<const char*> kind,
    const ConversionResult& result, const std::vector<ExtractedSound>& outputs)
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
    return object.Text() + "\n";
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

} // namespace

int RunConvert(const Options& options)
{
    const auto started = std::chrono::steady_clock::now();
    HeadlessWindow window(stderr);
    HeadlessSourceList sourceList;
    HeadlessOutputList outputList;
    SourceCollection sources;

    const std::vector<SourceArgument> arguments = ExpandSourceArguments(options.paths);
    std::unordered_map<std::string, std::size_t> positionOf;
    for (std::size_t i = 0; i < arguments.size(); ++i)
        positionOf.emplace(arguments[i].path, i);
    OrderedLines lines(arguments.size());
    std::size_t converted = 0;
    bool allSucceeded = true;
    const auto tell = [&](const std::string& path, std::optional<const char*> kind,
                          const ConversionResult& result,
                          const std::vector<ExtractedSound>& outputs) {
        if (result.converted())
            ++converted;
        else
            allSucceeded = false;
        const auto found = positionOf.find(path);
        if (found != positionOf.end())
            lines.Set(found->second,
                options.json ? JsonLine(path, kind, result, outputs)
                             : TextLines(path, result, outputs));
    };
    const auto refuse = [&](const std::string& path, const std::string& reason) {
        tell(path, KindOfRefused(path), {ConversionStatus::Rejected, reason, {}, {}}, {});
    };

    std::vector<std::string> paths;
    for (const SourceArgument& argument : arguments) {
        if (argument.refusal.empty())
            paths.push_back(argument.path);
        else
            refuse(argument.path, argument.refusal);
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
        converter.setSourceFinished([&](const SourceFile& source, const ConversionResult& result) {
            tell(source.path, KindName(source.kind), result, source.outputs);
        });
        converter.run(batch, options.target);
    }
    lines.PrintKnown();

    if (arguments.empty())
        PrintNote("found no SWF or FLV file");
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    char closing[128];
    std::snprintf(closing, sizeof closing, "converted %zu of %zu source%s in %.1f s", converted,
        arguments.size(), arguments.size() == 1 ? "" : "s", seconds);
    PrintDetail(closing);
    return allSucceeded ? kExitSuccess : kExitFailure;
}

} // namespace wavelory::cli
