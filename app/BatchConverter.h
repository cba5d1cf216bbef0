#pragma once

#include "app/ListViews.h"
#include "app/SourceCollection.h"
#include "app/UserInterface.h"
#include "core/common/SoundRecords.h"

#include <functional>
#include <string>
#include <vector>

namespace wavelory {

// Converts sources one after another to one format, keeps each source's
// status text in the source list, stores what each conversion produced as
// the source's outputs and shows those of the selected source.
class BatchConverter {
public:
    // Told when a source's pass has ended, with its final status.
    using SourceFinished = std::function<void(const SourceFile&, const std::string& status)>;

    BatchConverter(SourceCollection& sources, SourceListView& sourceList,
        OutputListView& outputList, UserInterface& ui);

    // Every source, in the order they were added.
    void convertAll(OutputFormat format);
    // The selected source only.
    void convertSelected(OutputFormat format);
    // The batch over `sources` in their order; each status goes to the row
    // that shows its source's id.
    void run(const std::vector<SourceFile*>& sources, OutputFormat format);

    void setSourceFinished(SourceFinished handler) { sourceFinished_ = std::move(handler); }

private:
    void setStatus(const SourceFile& source, const std::string& status);

    SourceCollection& sources_;
    SourceListView& sourceList_;
    OutputListView& outputList_;
    UserInterface& ui_;
    SourceFinished sourceFinished_;
};

} // namespace wavelory
