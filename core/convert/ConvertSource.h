#pragma once

#include "core/common/OutputPlaces.h"
#include "core/common/ProgressSink.h"
#include "core/common/SoundRecords.h"

#include <string>
#include <vector>

namespace wavelory {

// One source to convert, and where its outputs may go.
struct ConversionRequest {
    std::string path;
    SourceKind kind = SourceKind::Swf;
    OutputFormat target = OutputFormat::Mp3;
    // Where outputs go when the source's folder takes no file.
    OutputPlaces places;
    // The outputs of an earlier conversion of the source. They stay until
    // the new outputs are complete, then make way for them: the new ones are
    // named as if these were already gone.
    std::vector<std::string> replacing;
};

struct ConvertedSource {
    // False on failure or cancel: nothing of this conversion stays, and the
    // outputs it was replacing are untouched.
    bool converted = false;
    // The outputs, in the order their sounds ended (none for a movie
    // without sound).
    std::vector<ExtractedSound> outputs;
};

// Converts one source end to end: its reader's sounds through the pipeline
// into outputs that appear whole, named as the program names them.
ConvertedSource ConvertSource(const ConversionRequest& request, ProgressSink& progress);

ConvertedSource ConvertMovie(const ConversionRequest& request, ProgressSink& progress);
ConvertedSource ConvertVideo(const ConversionRequest& request, ProgressSink& progress);

} // namespace wavelory
