#include "app/BatchService.h"
#include "app/BatchView.h"
#include "app/RowTexts.h"
#include "app/SourceProbe.h"
#include "app/Texts.h"
#include "cli/Commands.h"
#include "cli/Interrupt.h"
#include "cli/Manifest.h"
#include "cli/Messages.h"
#include "cli/ResultJson.h"
#include "cli/SourceArguments.h"
#include "cli/TerminalProgress.h"
#include "core/common/Concat.h"
#include "core/common/FileSystem.h"
#include "core/convert/SoundOutput.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace wavelory::cli {
namespace {

const char* KindName(SourceKind kind)
{
    return kind == SourceKind::Swf ? "swf" : "flv";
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

// What a source's result says on each stream: on standard output the
// sources that converted, with their outputs; on standard error the others
// and every warning.
struct ResultTexts {
    std::string out;
    std::vector<std::string> errors; // said even when quiet
    std::vector<std::string> notes;
};

ResultTexts TextsOf(const std::string& path, const ConversionResult& result,
    const std::vector<ExtractedSound>& outputs)
{
    ResultTexts texts;
    const std::string status = texts::StatusText(result);
    if (!result.converted()) {
        // A source a cancel stopped is counted in the summary, not listed.
        if (result.status != ConversionStatus::Cancelled)
            texts.errors.push_back(path + ": " + status +
                (result.reason.empty() ? std::string() : " (" + result.reason + ")"));
        return texts;
    }
    for (const std::string& warning : result.warnings)
        texts.notes.push_back(path + ": warning: " + warning);
    texts.out = path + ": " + status + "\n";
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const OutputRowTexts row = MakeOutputRowTexts(i + 1, outputs[i]);
        texts.out += "    " + row[kOutputPath].text + "  " + row[kOutputFormat].text + "  " +
            row[kOutputLength].text + "  " + row[kOutputBits].text + " bits  " +
            row[kOutputFrequency].text + "  " + row[kOutputChannels].text + "\n";
    }
    return texts;
}

// The sources' lines in the order the sources were given, whatever order
// they end in: a result waits for those of the sources before it. (The
// manifest gets each result the moment it is known.)
class OrderedLines {
public:
    explicit OrderedLines(std::size_t count)
        : lines_(count)
    {
    }

    void Set(std::size_t position, ResultTexts texts)
    {
        if (position >= lines_.size() || lines_[position])
            return;
        lines_[position] = std::move(texts);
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
    static void Print(const ResultTexts& texts)
    {
        for (const std::string& error : texts.errors)
            PrintError(error);
        for (const std::string& note : texts.notes)
            PrintNote(note);
        if (texts.out.empty())
            return;
        ClearProgressLine();
        std::fputs(texts.out.c_str(), stdout);
        std::fflush(stdout);
    }

    std::vector<std::optional<ResultTexts>> lines_;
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

// The options that shape the outputs, as the manifest records them.
OutputOptions OutputOptionsOf(const Options& options)
{
    OutputOptions shaping;
    const OutputChoice& choice = options.outputChoice;
    shaping.to = choice.original ? "original" : ExtensionOf(choice.format).substr(1);
    shaping.bitrate = choice.mp3Kbps;
    shaping.names = options.naming == OutputNaming::Symbols ? "symbols" : "numbers";
    if (!options.outputDir.empty())
        shaping.outputDir = AbsolutePath(options.outputDir);
    shaping.overwrite = options.overwrite;
    shaping.tag = options.tag;
    shaping.gapless = options.gapless;
    return shaping;
}

// How many sources ended which way; the summary and the exit status.
struct Tally {
    std::size_t converted = 0;
    std::size_t partial = 0;
    std::size_t skipped = 0;
    std::size_t failed = 0;
    std::size_t rejected = 0;
    std::size_t cancelled = 0;

    void Count(ConversionStatus status)
    {
        switch (status) {
        case ConversionStatus::Converted:
            ++converted;
            break;
        case ConversionStatus::Partial:
            ++partial;
            break;
        case ConversionStatus::Failed:
            ++failed;
            break;
        case ConversionStatus::Rejected:
            ++rejected;
            break;
        case ConversionStatus::Cancelled:
            ++cancelled;
            break;
        }
    }
    bool AllConverted() const { return partial + failed + rejected + cancelled == 0; }
    std::string Summary() const
    {
        return Concat(std::to_string(converted), " converted, ", std::to_string(partial),
            " partial, ", std::to_string(skipped), " skipped, ", std::to_string(failed),
            " failed, ", std::to_string(rejected), " rejected, ", std::to_string(cancelled),
            " cancelled");
    }
};

// The manifest of --resume, appended to from the batch's thread and from
// the workers about to link outputs.
class SharedManifest {
public:
    SharedManifest(ManifestAppender appender, std::string path)
        : appender_(std::move(appender))
        , path_(std::move(path))
    {
    }
    void Append(const std::string& line)
    {
        const std::lock_guard lock(mutex_);
        if (!appender_.Append(line))
            PrintError(path_ + ": cannot add a result: " + std::strerror(errno));
    }

private:
    std::mutex mutex_;
    ManifestAppender appender_;
    std::string path_;
};

// A source of the batch and what its lines need.
struct Pending {
    std::size_t position; // among the sources given
    std::optional<FileStamp> stamp;
    bool told = false; // it ended, its result told
};

// Follows the batch service for the command line: the progress line, each
// result to the manifest as it ends and to the streams in order.
class CommandLineFollower final : public BatchObserver {
public:
    using Tell = std::function<void(std::size_t source, const ConversionResult& result)>;

    CommandLineFollower(std::vector<std::string> fileNames, Tell tell,
        std::function<void(std::size_t, const std::vector<std::string>&)> planned)
        : view_(progress_, std::move(fileNames))
        , tell_(std::move(tell))
        , planned_(std::move(planned))
    {
    }

    void started(std::size_t source) override { view_.started(source); }
    void finished(std::size_t source, ConversionResult& result) override
    {
        view_.finished(source);
        tell_(source, result);
    }
    void progress(const ConversionPool& pool) override { view_.show(pool); }
    bool cancelRequested() override { return InterruptRequested(); }
    void outputsPlanned(std::size_t source, const std::vector<std::string>& paths) override
    {
        if (planned_)
            planned_(source, paths);
    }
    void close() { progress_.close(); }

private:
    TerminalConversionProgress progress_{stderr};
    BatchView view_;
    Tell tell_;
    std::function<void(std::size_t, const std::vector<std::string>&)> planned_;
};

} // namespace

int RunConvert(const Options& options)
{
    const auto started = std::chrono::steady_clock::now();
    const OutputOptions shaping = OutputOptionsOf(options);
    const std::string optionsJson = OptionsJson(shaping);

    // With --resume, what an earlier run converted under the same options is
    // skipped, and each new result goes to the manifest the moment it is
    // known.
    std::optional<SharedManifest> manifest;
    EarlierResults earlier;
    if (!options.resume.empty()) {
        earlier = ReadManifest(options.resume, [&](std::size_t line) {
            PrintNote(options.resume + ": line " + std::to_string(line) + " is no result, ignored");
        });
        int error = 0;
        std::optional<ManifestAppender> appender = ManifestAppender::Open(options.resume, &error);
        if (!appender) {
            PrintError(options.resume + ": " + std::strerror(error));
            return kExitFailure;
        }
        manifest.emplace(std::move(*appender), options.resume);
    }

    const std::vector<SourceArgument> arguments = ExpandSourceArguments(options.paths);
    OrderedLines lines(arguments.size());
    Tally tally;
    // Where each source given is: the container the probe found it in.
    std::vector<SourceContainer> containers(arguments.size(), SourceContainer::None);
    const auto placeOf = [&](std::size_t position) {
        const SourceArgument& argument = arguments[position];
        return SourcePlace{
            argument.entry ? SourceContainer::Archive : containers[position], argument.EntryPath()};
    };
    const auto tell = [&](std::size_t position, std::optional<const char*> kind,
                          const ConversionResult& result, const std::optional<FileStamp>& stamp) {
        tally.Count(result.status);
        const std::string path =
            texts::SourceName(arguments[position].path, arguments[position].EntryPath());
        const std::string json =
            JsonLine(arguments[position].path, kind, result, stamp, optionsJson, placeOf(position));
        // A cancel leaves the earlier word about the source standing, as a
        // line naming outputs an unfinished run was linking.
        if (manifest && result.status != ConversionStatus::Cancelled)
            manifest->Append(json);
        ResultTexts texts = TextsOf(path, result, result.outputs);
        // Every source has its JSON line; the streams' other words stay.
        if (options.json)
            texts.out = json + "\n";
        lines.Set(position, std::move(texts));
    };
    const auto refuse = [&](std::size_t position, const std::string& reason) {
        const SourceArgument& argument = arguments[position];
        tell(position,
            argument.entry ? std::optional(KindName(argument.entry->kind))
                           : KindOfRefused(argument.path),
            ConversionResult::Reject(reason), StampOf(argument.path));
    };

    // Each path is probed before the batch: what is no source is told at
    // once, in its place.
    std::vector<BatchSource> batch;
    std::vector<Pending> pending;
    std::vector<std::string> fileNames;
    std::unordered_map<std::string, std::string> outputFolders;
    {
        TerminalAddingProgress adding(stderr, {});
        adding.setRange(arguments.size());
        for (std::size_t i = 0; i < arguments.size() && !InterruptRequested(); ++i) {
            adding.setCaption(texts::AddingCaption(i + 1, arguments.size()));
            adding.step();
            const SourceArgument& argument = arguments[i];
            if (!argument.refusal.empty()) {
                refuse(i, argument.refusal);
                continue;
            }
            const std::optional<FileStamp> stamp = StampOf(argument.path);
            const std::string entryPath = argument.EntryPath();
            const auto found = earlier.find(ManifestKey(argument.path, entryPath));
            ResumeStep step = manifest
                ? PlanResume(found != earlier.end() ? &found->second : nullptr, stamp, shaping)
                : ResumeStep{};
            if (step.skip) {
                ++tally.skipped;
                lines.Set(i, {});
                continue;
            }
            // An archive's entry was judged by its listing.
            SourceKind kind = SourceKind::Swf;
            if (argument.entry) {
                kind = argument.entry->kind;
            } else {
                const ProbeOutcome probe = ProbeSource(argument.path);
                if (!probe.details) {
                    refuse(i, probe.reason);
                    continue;
                }
                kind = probe.details->kind;
                containers[i] = probe.details->container;
            }
            batch.push_back({argument.path, kind, std::move(step.replacing), argument.entry});
            pending.push_back({i, stamp, false});
            fileNames.push_back(texts::SourceName(files::FileName(argument.path), entryPath));
            if (!options.outputDir.empty())
                outputFolders.try_emplace(
                    argument.path, OutputFolderOf(shaping.outputDir, argument.root, argument.path));
        }
        adding.close();
    }

    std::string stopReason;
    if (!batch.empty() && !InterruptRequested()) {
        BatchSettings settings;
        settings.output = options.outputChoice;
        if (options.jobs != 0)
            settings.workers = options.jobs;
        settings.naming = options.naming;
        if (!options.outputDir.empty()) {
            settings.outputFolderOf = [&](const std::string& path) {
                const auto found = outputFolders.find(path);
                return found != outputFolders.end() ? found->second : shaping.outputDir;
            };
        }
        settings.overwrite = options.overwrite;
        settings.tag = options.tag;
        settings.gapless = options.gapless;
        settings.checksums = options.checksums;
        BatchService service(std::move(settings));
        CommandLineFollower follower(
            std::move(fileNames),
            [&](std::size_t source, const ConversionResult& result) {
                const std::string path = texts::SourceName(
                    batch[source].path, arguments[pending[source].position].EntryPath());
                pending[source].told = true;
                tell(pending[source].position, KindName(batch[source].kind), result,
                    pending[source].stamp);
                if (!result.fallbackFolder.empty())
                    PrintNote(path + ": outputs go to " + result.fallbackFolder +
                        ": its own folder takes no new files");
                PrintDetail(Concat(
                    path, ": ", StatusWord(result.status), " in ", Seconds(result.elapsedSeconds)));
            },
            [&](std::size_t source, const std::vector<std::string>& paths) {
                if (manifest)
                    manifest->Append(LinkingLine(batch[source].path, pending[source].stamp,
                        optionsJson, paths, placeOf(pending[source].position)));
            });
        BlockingWorkWait wait;
        service.run(batch, follower, wait);
        follower.close();
        // Sources a cancel or a stop kept from starting.
        for (std::size_t i = 0; i < pending.size(); ++i) {
            if (!pending[i].told)
                tell(pending[i].position, KindName(batch[i].kind), ConversionResult::Cancel(),
                    pending[i].stamp);
        }
        stopReason = service.stopReason();
    }
    lines.PrintKnown();
    if (!stopReason.empty())
        PrintError("the batch stopped: " + stopReason);

    if (arguments.empty())
        PrintNote("found no SWF or FLV file");
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (manifest || !tally.AllConverted())
        PrintNote(tally.Summary());
    PrintDetail(Concat("converted ", std::to_string(tally.converted + tally.partial), " of ",
        std::to_string(arguments.size()), arguments.size() == 1 ? " source" : " sources", " in ",
        Seconds(seconds)));
    // Damage is never success: a partial source counts as a failure here.
    return tally.AllConverted() ? kExitSuccess : kExitFailure;
}

} // namespace wavelory::cli
