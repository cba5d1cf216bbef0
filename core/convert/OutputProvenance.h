#pragma once

#include "core/common/File.h"
#include "core/common/SoundRecords.h"
#include "core/convert/ConvertSource.h"

#include <string>

namespace wavelory {

// Which sound of its source an output is, in the words its tag gives:
// "event 12", "stream", "stream in sprite 5" (an event sound found in a
// sprite says so too), or "video".
std::string SoundTagText(const ExtractedSound& record);

// Completes a finished output's file before it is linked into place: the
// tags the request asks for (ConversionRequest::tag: the title is the link
// name, the source is the request's file name, the sound SoundTagText),
// then the SHA-256 of the whole file, tags and all, into `record.sha256`
// (ConversionRequest::checksums). The record's other facts stay: a tag
// changes no sample. False when the file could not be read or written (its
// Error() says why when the system gave a reason).
bool FinishOutput(File& file, ExtractedSound& record, const ConversionRequest& request);

// The SHA-256 of the source file, read whole; empty when it cannot be read.
std::string SourceSha256(const std::string& path);

} // namespace wavelory
