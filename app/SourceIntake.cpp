/*
 * Adds files and archive entries as sources: each gets a new id and a row appended to the list,
 * numbered after the rows already there. `listed` holds the row names already present plus those
 * added in this batch, so duplicates are skipped silently rather than reported as failures.
 * addPaths runs a batch under a progress window with the main window disabled. It gathers failures
 * and shows them in one message only when no rejected_ handler has been told of each one.
 * addFolder and addDropped run a search first, and the same window carries over into addPaths.
 */
#include "app/SourceIntake.h"

#include "app/FolderSearch.h"
#include "app/SourceProbe.h"
#include "app/Texts.h"
#include "core/archive/ArchiveReader.h"

namespace wavelory {

SourceIntake::SourceIntake(SourceCollection& sources, SourceListView& sourceList, UserInterface& ui)
    : sources_(sources)
    , sourceList_(sourceList)
    , ui_(ui)
{
}

bool SourceIntake::addSource(const std::string& path)
{
    // By the names of the rows, so that an archive's listed entries are
    // skipped too.
    ListedPaths listed = listedPaths();
    // True when there is no failure reason, which includes a path that was already listed.
    return addSource(path, listed).empty();
}

SourceIntake::ListedPaths SourceIntake::listedPaths() const
{
    ListedPaths listed;
    for (const std::unique_ptr<SourceFile>& source : sources_)
        listed.insert(texts::SourceNameOf(*source));
    return listed;
}

std::string SourceIntake::addSource(const std::string& path, ListedPaths& listed)
{
    if (listed.contains(path))
        return {};
    if (IsArchiveFile(path)) {
        std::vector<Failure> failures = addArchive(path, listed);
        // Only the first failure's reason is returned; every failure has already gone to rejected_
        // through `fail`.
        return failures.empty() ? std::string() : failures.front().reason;
    }
    ProbeOutcome outcome = ProbeSource(path);
    if (!outcome.details) {
        if (rejected_)
            rejected_(path, outcome.reason);
        return outcome.reason;
    }
    auto source = std::make_unique<SourceFile>();
    source->id = NewRecordId();
    source->kind = outcome.details->kind;
    source->path = path;
    sourceList_.appendRow(
        source->id, MakeSourceRowTexts(sourceList_.rowCount() + 1, path, *outcome.details));
    sources_.push_back(std::move(source));
    // Recording the path here makes a second copy of it later in the same batch get skipped.
    listed.insert(path);
    return {};
}

std::vector<SourceIntake::Failure> SourceIntake::addArchive(
    const std::string& path, ListedPaths& listed)
{
    std::vector<Failure> failures;
    const auto fail = [&](std::string named, std::string reason) {
        if (rejected_)
            rejected_(named, reason);
        failures.push_back({std::move(named), std::move(reason)});
    };
    ArchiveListing listing = ListArchive(path);
    // Entries are probed in archive order through one open archive.
    ArchiveHandles handles;
    for (ArchiveEntry& entry : listing.entries) {
        std::string named = texts::SourceName(path, entry.path);
        // An entry already listed, from earlier rows or earlier in this archive, is skipped
        // without being reported.
        if (listed.contains(named))
            continue;
        // An entry refused at listing time is reported and never probed.
        if (!entry.refusal.empty()) {
            fail(std::move(named), entry.refusal);
            continue;
        }
        const ProbeOutcome outcome = ProbeEntry(path, entry, &handles);
        if (!outcome.details) {
            fail(std::move(named), outcome.reason);
            continue;
        }
        auto source = std::make_unique<SourceFile>();
        source->id = NewRecordId();
        source->kind = entry.kind;
        source->path = path;
        // The source's path is the archive itself and `entry` names the inner file; FindSource
        // never matches such a source.
        source->entry = entry;
        sourceList_.appendRow(source->id,
            MakeSourceRowTexts(sourceList_.rowCount() + 1, path, *outcome.details, entry.path));
        sources_.push_back(std::move(source));
        listed.insert(std::move(named));
    }
    // The listing's failure is reported after the entries it did return have been added.
    if (!listing.failure.empty())
        fail(path, "cannot read the archive: " + listing.failure);
    return failures;
}

void SourceIntake::addPaths(
    const std::vector<std::string>& paths, std::unique_ptr<AddingProgress> window)
{
    addPaths(paths, std::move(window), {});
}

void SourceIntake::addPaths(const std::vector<std::string>& paths,
    std::unique_ptr<AddingProgress> window, std::vector<Failure> earlier)
{
    ui_.setMainWindowEnabled(false);
    if (!window)
        window = ui_.openAddingProgress({});
    // One step per given path, so a whole archive or folder item advances the bar once.
    window->setRange(paths.size());
    ui_.handlePendingEvents();

    ListedPaths listed = listedPaths();
    const std::size_t rowsBefore = sourceList_.rowCount();
    std::string failures;
    // Failures from before the batch, such as unreadable folders found by a search, are reported
    // first.
    for (const Failure& failure : earlier) {
        if (rejected_)
            rejected_(failure.path, failure.reason);
        failures += texts::FailedFile(failure.path, failure.reason) + "\n";
    }
    for (std::size_t i = 0; i < paths.size(); ++i) {
        window->setCaption(texts::AddingCaption(i + 1, paths.size()));
        window->step();
        if (IsArchiveFile(paths[i])) {
            for (const Failure& failure : addArchive(paths[i], listed))
                failures += texts::FailedFile(failure.path, failure.reason) + "\n";
        } else if (const std::string reason = addSource(paths[i], listed); !reason.empty()) {
            failures += texts::FailedFile(paths[i], reason) + "\n";
        }
        ui_.handlePendingEvents();
        // Cancel is checked only after a path is finished, and the rows added so far stay.
        if (window->cancelRequested())
            break;
    }

    window->close();
    // The window is destroyed before the main window is enabled again.
    window.reset();
    ui_.setMainWindowEnabled(true);
    // Scrolls to the span from the first new row to the last.
    if (sourceList_.rowCount() > rowsBefore)
        sourceList_.revealRows(rowsBefore, sourceList_.rowCount() - 1);
    // A handler that is told of each path has reported them already.
    if (!failures.empty() && !rejected_)
        ui_.showMessage(texts::FailedToLoad(failures), MessageIcon::Exclamation);
}

void SourceIntake::addSearched(const Search& search)
{
    // The window shows while the search runs, which does not pump messages.
    std::unique_ptr<AddingProgress> window =
        ui_.openAddingProgress(std::string(texts::kSearchingFiles));
    ui_.handlePendingEvents();
    std::vector<std::string> paths;
    std::vector<Failure> unreadable;
    search(paths, [&](const std::string& folder, const std::string& reason) {
        unreadable.push_back({folder, reason});
    });
    addPaths(paths, std::move(window), std::move(unreadable));
}

void SourceIntake::addFolder(const std::string& folder)
{
    ui_.handlePendingEvents();
    // The wait cursor lasts for the whole call, through the search and the batch that follows.
    WaitCursor wait(ui_);
    addSearched([&](std::vector<std::string>& paths, const UnreadableFolder& unreadable) {
        searchFolder(paths, folder, unreadable);
    });
}

void SourceIntake::addDropped(const std::vector<std::string>& items)
{
    addSearched([&](std::vector<std::string>& paths, const UnreadableFolder& unreadable) {
        collectDroppedPaths(paths, items, unreadable);
    });
}

} // namespace wavelory
