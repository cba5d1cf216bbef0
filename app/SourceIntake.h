#pragma once

#include "app/FolderSearch.h"
#include "app/ListViews.h"
#include "app/SourceCollection.h"
#include "app/UserInterface.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace wavelory {

// Turns chosen, searched and dropped paths into sources: each path is probed
// and becomes a row when it is a SWF or FLV file that its reader accepts; a
// path already listed is skipped without a word; the paths that could not
// be added, and the folders of a search that could not be read, are
// reported together at the end, unless a Rejected handler is told of each
// instead.
class SourceIntake {
public:
    // Told of each path that could not be added, with the reason, in place
    // of the message that lists them together.
    using Rejected = std::function<void(const std::string& path, const std::string& reason)>;

    SourceIntake(SourceCollection& sources, SourceListView& sourceList, UserInterface& ui);

    // Adds `paths` in order under `window`, or under a window of its own when
    // none is given; Cancel drops the paths not yet tried.
    void addPaths(
        const std::vector<std::string>& paths, std::unique_ptr<AddingProgress> window = nullptr);
    // True when the path was added or was already listed.
    bool addSource(const std::string& path);
    // Adds the SWF and FLV files of a folder tree.
    void addFolder(const std::string& folder);
    // Adds dropped files, folders and shortcuts.
    void addDropped(const std::vector<std::string>& items);

    void setRejected(Rejected handler) { rejected_ = std::move(handler); }

private:
    // Paths already listed, so that adding thousands of files does not
    // compare each with all before it. Paths compare exactly here, as
    // files::SamePath does.
    using ListedPaths = std::unordered_set<std::string>;
    // The names of the rows listed (texts::SourceNameOf).
    ListedPaths listedPaths() const;

    // Why the path could not be added; empty when it was, or was listed.
    std::string addSource(const std::string& path, ListedPaths& listed);
    // A path that could not be added, and why.
    struct Failure {
        std::string path;
        std::string reason;
    };
    // Adds the movies and videos inside an archive, each a row of its own
    // ("pack.zip › games/intro.swf"); the entries that could not be added.
    std::vector<Failure> addArchive(const std::string& path, ListedPaths& listed);
    using Search =
        std::function<void(std::vector<std::string>& paths, const UnreadableFolder& unreadable)>;

    // Adds what `search` finds, under a "Searching files..." window; the
    // folders it could not read are reported with the paths that failed.
    void addSearched(const Search& search);
    // addPaths, with the failures found before the paths were tried.
    void addPaths(const std::vector<std::string>& paths, std::unique_ptr<AddingProgress> window,
        std::vector<Failure> failures);

    SourceCollection& sources_;
    SourceListView& sourceList_;
    UserInterface& ui_;
    Rejected rejected_;
};

} // namespace wavelory
