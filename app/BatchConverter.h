#pragma once

#include "app/BatchService.h"
#include "app/ConversionPool.h"
#include "app/ListViews.h"
#include "app/SourceCollection.h"
#include "app/SourceOutcome.h"
#include "app/UserInterface.h"
#include "core/common/SoundRecords.h"
#include "core/convert/ConversionResult.h"
#include "core/convert/OutputNames.h"

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace wavelory {

// The window's presenter of a batch: runs the batch service over the
// listed sources, keeps each source's status in the source list and its
// last outcome at hand, stores what each conversion produced as the
// source's outputs, shows those of the selected source and sums the batch
// up when it ends.
class BatchConverter {
public:
    // Told of each source's result, in the order the sources were given. A
    // source that a cancel kept from starting is told as cancelled.
    using SourceFinished = std::function<void(const SourceFile&, const ConversionResult&)>;

    BatchConverter(SourceCollection& sources, SourceListView& sourceList,
        OutputListView& outputList, UserInterface& ui);

    // Every source, in the order they were added.
    void convertAll(const OutputChoice& choice);
    // The selected source only.
    void convertSelected(const OutputChoice& choice);
    // The batch over `sources` in their order; each status goes to the row
    // that shows its source's id.
    void run(const std::vector<SourceFile*>& sources, const OutputChoice& choice);

    void setSourceFinished(SourceFinished handler) { sourceFinished_ = std::move(handler); }
    // How many sources convert side by side; 1 converts them one after
    // another. The processors available by default.
    void setWorkers(std::size_t workers) { settings_.workers = workers; }
    // What the event sounds of the movies are named after; numbers by
    // default.
    void setNaming(OutputNaming naming) { settings_.naming = naming; }
    // The folder each source's outputs go to instead of its own (see
    // ConversionRequest::outputFolder); by default, and where it gives an
    // empty path, the source's own folder and its fallbacks.
    void setOutputFolders(std::function<std::string(const std::string& sourcePath)> folderOf)
    {
        settings_.outputFolderOf = std::move(folderOf);
    }
    // Whether outputs replace the files that have their names instead of
    // numbering past them; not by default.
    void setOverwrite(bool overwrite) { settings_.overwrite = overwrite; }
    // The bitrate, in kbit/s, of MP3 outputs whose choice names none; 0, the
    // table's, by default. Choices of another format are left as they are.
    void setMp3Kbps(int kbps) { mp3Kbps_ = kbps; }
    // Whether the file manager shows the first output when a batch ends; on
    // by default. A batch the user cancelled shows nothing either way.
    void setShowOutputFolder(bool show) { showOutputFolder_ = show; }
    // What converts each source; ConvertSource unless a test stands in.
    void setConverter(ConversionPool::Converter convert) { settings_.convert = std::move(convert); }

    // What the last conversion of the source came to; nullptr when it has
    // not converted since it was added, or when a cancel kept it from
    // starting.
    const SourceOutcome* lastOutcome(std::uint64_t sourceId) const;

private:
    class Follower;

    SourceCollection& sources_;
    SourceListView& sourceList_;
    OutputListView& outputList_;
    UserInterface& ui_;
    SourceFinished sourceFinished_;
    BatchSettings settings_;
    bool showOutputFolder_ = true;
    int mp3Kbps_ = 0;
    std::unordered_map<std::uint64_t, SourceOutcome> outcomes_;
};

} // namespace wavelory
