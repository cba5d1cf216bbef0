#pragma once

#include "core/common/OutputPlaces.h"
#include "core/common/ProgressSink.h"
#include "core/common/SoundRecords.h"
#include "core/convert/ConversionResult.h"
#include "core/convert/OutputNames.h"

#include <string>
#include <string_view>
#include <vector>

namespace wavelory {

// One source to convert, and where its outputs may go.
struct ConversionRequest {
    std::string path;
    SourceKind kind = SourceKind::Swf;
    OutputFormat target = OutputFormat::Mp3;
    // Each sound in its original format (SoundOutput::OriginalFormat)
    // instead of `target`: nothing lossy is encoded again.
    bool original = false;
    // The bitrate of MP3 encoding in kbit/s instead of the table's; 0: the
    // table's.
    int mp3Kbps = 0;
    // Where outputs go when the source's folder takes no file.
    OutputPlaces places;
    // The outputs of an earlier conversion of the source. They stay until
    // the new outputs are complete, then make way for them: the new ones are
    // named as if these were already gone.
    std::vector<std::string> replacing;
    // What a movie's event sounds are named after; a video's output is named
    // after the video either way.
    OutputNaming naming = OutputNaming::Numbers;
};

// Converts one source end to end: its reader's sounds through the pipeline
// into outputs that appear whole, named as the program names them.
ConversionResult ConvertSource(const ConversionRequest& request, ProgressSink& progress);

// The folder that a source's outputs fall back to, in the documents or the
// program's folder: "SWF_MP3_Files" or "FLV_MP3_Files".
std::string_view FallbackFolderOf(SourceKind kind);

ConversionResult ConvertMovie(const ConversionRequest& request, ProgressSink& progress);
ConversionResult ConvertVideo(const ConversionRequest& request, ProgressSink& progress);

} // namespace wavelory
