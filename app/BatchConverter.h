#pragma once

#include "app/ConversionPool.h"
#include "app/ListViews.h"
#include "app/SourceCollection.h"
#include "app/UserInterface.h"
#include "core/common/SoundRecords.h"
#include "core/convert/ConversionResult.h"
#include "core/convert/OutputNames.h"

#include <functional>
#include <string>
#include <vector>

namespace wavelory {

// Converts sources to one format on a pool of workers, keeps each source's
// status text in the source list, stores what each conversion produced as
// the source's outputs and shows those of the selected source.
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
    void setWorkers(std::size_t workers) { workers_ = workers; }
    // What the event sounds of the movies are named after; numbers by
    // default.
    void setNaming(OutputNaming naming) { naming_ = naming; }
    // The folder each source's outputs go to instead of its own (see
    // ConversionRequest::outputFolder); by default, and where it gives an
    // empty path, the source's own folder and its fallbacks.
    void setOutputFolders(std::function<std::string(const std::string& sourcePath)> folderOf)
    {
        outputFolderOf_ = std::move(folderOf);
    }
    // Whether outputs replace the files that have their names instead of
    // numbering past them; not by default.
    void setOverwrite(bool overwrite) { overwrite_ = overwrite; }
    // Whether the file manager shows the first output when a batch ends; on
    // by default. A batch the user cancelled shows nothing either way.
    void setShowOutputFolder(bool show) { showOutputFolder_ = show; }
    // Whether the sources that failed are listed in one message after the
    // batch, each with its reason; on by default. A front end that reports
    // each failure itself turns it off.
    void setFailureSummary(bool show) { failureSummary_ = show; }
    // What converts each source; ConvertSource unless a test stands in.
    void setConverter(ConversionPool::Converter convert) { convert_ = std::move(convert); }

private:
    void setStatus(
        const SourceFile& source, const std::string& status, const std::string& tooltip = {});

    SourceCollection& sources_;
    SourceListView& sourceList_;
    OutputListView& outputList_;
    UserInterface& ui_;
    SourceFinished sourceFinished_;
    std::size_t workers_;
    OutputNaming naming_ = OutputNaming::Numbers;
    std::function<std::string(const std::string&)> outputFolderOf_;
    bool overwrite_ = false;
    bool showOutputFolder_ = true;
    bool failureSummary_ = true;
    ConversionPool::Converter convert_ = ConvertSource;
};

} // namespace wavelory
