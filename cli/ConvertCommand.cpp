#include "app/BatchConverter.h"
#include "app/RowTexts.h"
#include "app/SourceIntake.h"
#include "app/Texts.h"
#include "cli/Commands.h"
#include "cli/HeadlessWindow.h"
#include "cli/Interrupt.h"
#include "cli/Json.h"
#include "cli/SourceArguments.h"
#include "cli/TerminalProgress.h"
#include "core/common/FileSystem.h"

#include <cstdio>

namespace wavelory::cli {
namespace {

const char* KindName(SourceKind kind)
{
    return kind == SourceKind::Swf ? "swf" : "flv";
}

void PrintRefusal(bool json, const std::string& path, const std::string& reason)
{
    ClearProgressLine();
    if (json) {
        JsonObject object;
        object.Add("source", path);
        if (files::HasExtension(path, ".swf"))
            object.Add("kind", "swf");
        else if (files::HasExtension(path, ".flv"))
            object.Add("kind", "flv");
        else
            object.AddNull("kind");
        object.Add("status", "Rejected").Add("reason", reason);
        std::printf("%s\n", object.Text().c_str());
    } else {
        std::printf("%s: Rejected (%s)\n", path.c_str(), reason.c_str());
    }
    std::fflush(stdout);
}

const char* FormatWord(OutputFormat format)
{
    switch (format) {
    case OutputFormat::Mp3:
        return "mp3";
    case OutputFormat::Flac:
        return "flac";
    case OutputFormat::Aac:
        return "aac";
    case OutputFormat::Wav:
        break;
    }
    return "wav";
}

std::string OutputsJson(const SourceFile& source)
{
    std::string list = "[";
    for (const ExtractedSound& sound : source.outputs) {
        if (list.size() > 1)
            list += ",";
        JsonObject output;
        output.Add("path", sound.path)
            .Add("format", FormatWord(sound.format))
            .Add("channels", std::int64_t{sound.channels})
            .Add("bitsPerSample", std::int64_t{sound.bitsPerSample})
            .Add("sampleRate", std::int64_t{sound.sampleRate})
            .Add("sampleCount", std::int64_t{sound.sampleCount})
            .Add("onDisk", sound.onDisk);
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

void PrintResult(bool json, const SourceFile& source, const ConversionResult& result)
{
    ClearProgressLine();
    const std::string status = texts::StatusText(result);
    if (json) {
        JsonObject object;
        object.Add("source", source.path).Add("kind", KindName(source.kind)).Add("status", status);
        if (result.reason.empty())
            object.AddNull("reason");
        else
            object.Add("reason", result.reason);
        object.AddRaw("warnings", WarningsJson(result)).AddRaw("outputs", OutputsJson(source));
        std::printf("%s\n", object.Text().c_str());
    } else {
        if (result.reason.empty())
            std::printf("%s: %s\n", source.path.c_str(), status.c_str());
        else
            std::printf(
                "%s: %s (%s)\n", source.path.c_str(), status.c_str(), result.reason.c_str());
        for (const std::string& warning : result.warnings)
            std::printf("    warning: %s\n", warning.c_str());
        for (std::size_t i = 0; i < source.outputs.size(); ++i) {
            const OutputRowTexts row = MakeOutputRowTexts(i + 1, source.outputs[i]);
            std::printf("    %s  %s  %s  %s bits  %s  %s\n", row[kOutputPath].text.c_str(),
                row[kOutputFormat].text.c_str(), row[kOutputLength].text.c_str(),
                row[kOutputBits].text.c_str(), row[kOutputFrequency].text.c_str(),
                row[kOutputChannels].text.c_str());
        }
    }
    std::fflush(stdout);
}

} // namespace

int RunConvert(const Options& options)
{
    HeadlessWindow window(stderr);
    HeadlessSourceList sourceList;
    HeadlessOutputList outputList;
    SourceCollection sources;

    bool allSucceeded = true;
    const auto refuse = [&](const std::string& path, const std::string& reason) {
        allSucceeded = false;
        PrintRefusal(options.json, path, reason);
    };
    const std::vector<std::string> paths = ExpandSourceArguments(options.paths, refuse);

    SourceIntake intake(sources, sourceList, window);
    intake.setRejected(refuse);
    intake.addPaths(paths);
    if (InterruptRequested()) {
        std::fprintf(stderr, "Cancelled\n");
        return kExitFailure;
    }
    if (sources.empty()) {
        if (allSucceeded)
            window.showMessage(std::string(texts::kNoFilesInList), MessageIcon::Information);
        return allSucceeded ? kExitSuccess : kExitFailure;
    }

    std::vector<SourceFile*> batch;
    for (const std::unique_ptr<SourceFile>& source : sources)
        batch.push_back(source.get());
    BatchConverter converter(sources, sourceList, outputList, window);
    if (options.jobs != 0)
        converter.setWorkers(options.jobs);
    converter.setNaming(options.naming);
    converter.setOriginal(options.original);
    converter.setMp3Kbps(options.mp3Kbps);
    converter.setSourceFinished([&](const SourceFile& source, const ConversionResult& result) {
        if (!result.converted())
            allSucceeded = false;
        PrintResult(options.json, source, result);
    });
    converter.run(batch, options.target);
    return allSucceeded ? kExitSuccess : kExitFailure;
}

} // namespace wavelory::cli
