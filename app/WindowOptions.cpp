#include "app/WindowOptions.h"

#include "app/BatchConverter.h"

namespace wavelory {

bool OutputsIntoOneFolder(const WindowOptions& options)
{
    return options.place == OutputPlace::OneFolder && !options.outputFolder.empty();
}

void ApplyWindowOptions(const WindowOptions& options, BatchConverter& batch)
{
    if (OutputsIntoOneFolder(options))
        batch.setOutputFolders(
            [folder = options.outputFolder](const std::string&) { return folder; });
    else
        batch.setOutputFolders({});
    batch.setNaming(options.naming);
    batch.setShowOutputFolder(options.showOutputFolder);
}

} // namespace wavelory
