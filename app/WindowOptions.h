#pragma once

#include "core/convert/OutputNames.h"

#include <string>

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

    bool operator==(const WindowOptions&) const = default;
};

// Whether the outputs go into one folder: chosen, and a folder given.
bool OutputsIntoOneFolder(const WindowOptions& options);

// Makes `batch` convert as `options` say. In one folder, every source's
// outputs go straight into it, whatever folder the source came from.
void ApplyWindowOptions(const WindowOptions& options, BatchConverter& batch);

} // namespace wavelory
