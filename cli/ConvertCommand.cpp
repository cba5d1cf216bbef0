#include "app/BatchConverter.h"
#include "app/RowTexts.h"
#include "app/SourceIntake.h"
#include "app/Texts.h"
#include "cli/Commands.h"
#include "cli/HeadlessWindow.h"
#include "cli/Interrupt.h"
#include "cli/Json.h"
#include "cli/Manifest.h"
#include "cli/SourceArguments.h"
#include "cli/TerminalProgress.h"
#include "core/common/FileSystem.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unordered_map>

namespace wavelory::cli {
namespace {

const char* KindName(SourceKind kind)
{
    return kind == SourceKind::Swf ? "swf" : "flv";
}

std::string RefusalJson(const std::string& path, const std::string& reason)
{
    JsonObject object;
    object.Add("source", path);
    if (files::HasExtension(path, ".swf"))
        object.Add("kind", "swf");
    else if (files::HasExtension(path, ".flv"))
        object.Add("kind", "flv");
    else
        object.AddNull("kind");
    object.Add("status", "Rejected").Add("reason", reason);
    return object.Text();
}

void PrintRefusal(bool json, const std::string& path, const std::string& reason)
{
    ClearProgressLine();
    if (json) {
        std::printf("%s\n", RefusalJson(path, reason).c_str());
    } else {
        std::printf("%s: Rejected (%s)\n", path.c_str(), reason.c_str());
    }
    std::fflush(stdout);
}

std::string OutputsJson(const SourceFile& source)
{
    std::string list = "[";
    for (const ExtractedSound& sound : source.outputs) {
        if (list.size() > 1)
            list += ",";
        JsonObject output;
        output.Add("path", sound.path)
            .Add("format", sound.format == OutputFormat::Mp3 ? "mp3" : "wav")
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

// The source's size and modification time, as it was when the batch began,
// let a later --resume tell that it is the same file.
std::string ResultJson(
    const SourceFile& source, const ConversionResult& result, const std::optional<FileStamp>& stamp)
{
    JsonObject object;
    object.Add("source", source.path)
        .Add("kind", KindName(source.kind))
        .Add("status", texts::StatusText(result));
    if (result.reason.empty())
        object.AddNull("reason");
    else
        object.Add("reason", result.reason);
    object.AddRaw("warnings", WarningsJson(result)).AddRaw("outputs", OutputsJson(source));
    if (stamp)
        object.Add("size", stamp->size).Add("mtime", stamp->mtime);
    else
        object.AddNull("size").AddNull("mtime");
    return object.Text();
}

void PrintResult(bool json, const SourceFile& source, const ConversionResult& result,
    const std::optional<FileStamp>& stamp)
{
    ClearProgressLine();
    const std::string status = texts::StatusText(result);
    if (json) {
        std::printf("%s\n", ResultJson(source, result, stamp).c_str());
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
            std::fprintf(stderr, "wavelory-cli: %s: line %zu is no result, ignored\n",
                options.resume.c_str(), line);
        });
        int error = 0;
        manifest = ManifestAppender::Open(options.resume, &error);
        if (!manifest) {
            std::fprintf(
                stderr, "wavelory-cli: %s: %s\n", options.resume.c_str(), std::strerror(error));
            return kExitFailure;
        }
    }
    const auto record = [&](const std::string& line) {
        if (manifest && !manifest->Append(line))
            std::fprintf(stderr, "wavelory-cli: %s: cannot add a result: %s\n",
                options.resume.c_str(), std::strerror(errno));
    };

    bool allSucceeded = true;
    std::size_t converted = 0;
    std::size_t skipped = 0;
    std::size_t failed = 0;
    const auto refuse = [&](const std::string& path, const std::string& reason) {
        allSucceeded = false;
        ++failed;
        PrintRefusal(options.json, path, reason);
        record(RefusalJson(path, reason));
    };
    const auto summary = [&] {
        if (manifest)
            std::fprintf(stderr, "wavelory-cli: %zu converted, %zu skipped, %zu failed\n",
                converted, skipped, failed);
    };

    std::vector<std::string> roots;
    const std::vector<std::string> found = ExpandSourceArguments(options.paths, refuse, &roots);
    std::vector<std::string> paths;
    // A source given twice keeps the place it was first found at.
    std::unordered_map<std::string, std::string> outputFolders;
    std::unordered_map<std::string, std::optional<FileStamp>> stamps;
    for (std::size_t i = 0; i < found.size(); ++i) {
        const std::optional<FileStamp> stamp = StampOf(found[i]);
        if (const auto earlier = done.find(found[i]); earlier != done.end() && stamp &&
            stamp->size == earlier->second.size && stamp->mtime == earlier->second.mtime) {
            ++skipped;
            continue;
        }
        paths.push_back(found[i]);
        stamps.try_emplace(found[i], stamp);
        if (!options.outputDir.empty())
            outputFolders.try_emplace(
                found[i], OutputFolderOf(AbsolutePath(options.outputDir), roots[i], found[i]));
    }

    SourceIntake intake(sources, sourceList, window);
    intake.setRejected(refuse);
    intake.addPaths(paths);
    if (InterruptRequested()) {
        std::fprintf(stderr, "Cancelled\n");
        return kExitFailure;
    }
    if (sources.empty()) {
        // Everything already converted is no empty list.
        if (allSucceeded && skipped == 0)
            window.showMessage(std::string(texts::kNoFilesInList), MessageIcon::Information);
        summary();
        return allSucceeded ? kExitSuccess : kExitFailure;
    }

    std::vector<SourceFile*> batch;
    for (const std::unique_ptr<SourceFile>& source : sources)
        batch.push_back(source.get());
    BatchConverter converter(sources, sourceList, outputList, window);
    if (options.jobs != 0)
        converter.setWorkers(options.jobs);
    converter.setNaming(options.naming);
    if (!options.outputDir.empty()) {
        converter.setOutputFolders([&](const std::string& path) {
            const auto found = outputFolders.find(path);
            return found != outputFolders.end() ? found->second : AbsolutePath(options.outputDir);
        });
    }
    converter.setOverwrite(options.overwrite);
    converter.setSourceFinished([&](const SourceFile& source, const ConversionResult& result) {
        if (result.converted()) {
            ++converted;
        } else {
            ++failed;
            allSucceeded = false;
        }
        const auto stamp = stamps.find(source.path);
        const std::optional<FileStamp> sourceStamp =
            stamp != stamps.end() ? stamp->second : StampOf(source.path);
        record(ResultJson(source, result, sourceStamp));
        PrintResult(options.json, source, result, sourceStamp);
        if (!result.fallbackFolder.empty()) {
            ClearProgressLine();
            std::fprintf(stderr,
                "wavelory-cli: %s: outputs go to %s: its own folder takes no new files\n",
                source.path.c_str(), result.fallbackFolder.c_str());
        }
    });
    converter.run(batch, options.target);
    summary();
    return allSucceeded ? kExitSuccess : kExitFailure;
}

} // namespace wavelory::cli
