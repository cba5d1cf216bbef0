#pragma once

#include "core/codecs/Mp3Frames.h"
#include "core/common/File.h"
#include "core/common/OutputBuffer.h"
#include "core/transcode/PcmSink.h"

#include <cstdint>
#include <span>

namespace wavelory {

// MP3 frames copied into an open file byte for byte, counted from their
// headers on the way (never decoded) so that the record says what the file
// holds: its first frame's rate and channels, and the samples of all its
// frames as a decoder reads them.
class Mp3CopySink {
public:
    // `output` must outlive the sink and is never closed by it.
    explicit Mp3CopySink(File& output);

    void Append(std::span<const std::uint8_t> bytes);
    // Writes what is pending; false when any write failed.
    bool Finish();
    WrittenSound Written() const;

private:
    OutputBuffer buffer_;
    Mp3FrameCounter counter_;
};

} // namespace wavelory
