#pragma once

#include "core/convert/OutputNames.h"

#include <string>
#include <vector>

namespace wavelory {

class BatchConverter;

// Where the window's batches put their outputs.
enum class OutputPlace {
    NextToSource, // each source's own folder, and its fallbacks
    OneFolder, // WindowOptions::outputFolder, for every source
};

// What the user chose in the window's Options, kept between runs. The
// defaults are how the window behaves before any choice.
struct WindowOptions {
    OutputPlace place = OutputPlace::NextToSource;
    // The folder of OutputPlace::OneFolder. Kept while the outputs go next to
    // their sources, so that it is offered again.
    std::string outputFolder;
    OutputNaming naming = OutputNaming::Numbers;
    // Whether the file manager shows the first output after a batch; never
    // after a cancelled one.
    bool showOutputFolder = true;
    // The bitrate of every MP3 the window encodes, in kbit/s; 0 for the
    // table's, by the sound's rate and channels (OutputChoice::mp3Kbps).
    int mp3Kbps = 0;

    bool operator==(const WindowOptions&) const = default;
};

// Whether the outputs go into one folder: chosen, and a folder given.
bool OutputsIntoOneFolder(const WindowOptions& options);

// The bitrates Options offers besides the table's: every standard MP3
// bitrate, as the command line's --bitrate takes them, lowest first.
std::vector<int> Mp3BitrateChoices();

// Makes `batch` convert as `options` say. In one folder, every source's
// outputs go straight into it, whatever folder the source came from.
void ApplyWindowOptions(const WindowOptions& options, BatchConverter& batch);

} // namespace wavelory
