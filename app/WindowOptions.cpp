/*
 * Turns the window's Options into settings on a BatchConverter, and lists the MP3 bitrates Options
 * offers.
 */
#include "app/WindowOptions.h"

#include "app/BatchConverter.h"
#include "core/transcode/Mp3Sink.h"

namespace wavelory {

bool OutputsIntoOneFolder(const WindowOptions& options)
{
    return options.place == OutputPlace::OneFolder && !options.outputFolder.empty();
}

std::vector<int> Mp3BitrateChoices()
{
    constexpr int kHighest = 320;
    std::vector<int> choices;
    // Every integer from 1 to 320 is tested, so the kept bitrates come out in ascending order.
    for (int kbps = 1; kbps <= kHighest; ++kbps) {
        if (IsMp3Bitrate(kbps))
            choices.push_back(kbps);
    }
    return choices;
}

void ApplyWindowOptions(const WindowOptions& options, BatchConverter& batch)
{
    // OneFolder without a folder falls to the empty mapping, the same as NextToSource; the lambda
    // ignores the source path and returns its own copy of the folder.
    if (OutputsIntoOneFolder(options))
        batch.setOutputFolders(
            [folder = options.outputFolder](const std::string&) { return folder; });
    else
        batch.setOutputFolders({});
    batch.setNaming(options.naming);
    batch.setShowOutputFolder(options.showOutputFolder);
    batch.setMp3Kbps(options.mp3Kbps);
}

} // namespace wavelory
