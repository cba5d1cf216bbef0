#pragma once

#include "core/common/File.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace wavelory {

// The fields of an ADTS frame header that finding and decoding frames need.
struct AdtsHeader {
    unsigned headerSize = 0; // 7, or 9 with a CRC
    unsigned frameLength = 0; // header included
    unsigned sampleRateIndex = 0;
    unsigned channelConfig = 0;
};

// Parses the header at `bytes` (at least 7 bytes): false unless it has the
// sync word, layer 0, a known rate index and a frame length that holds at
// least the header.
bool ParseAdtsHeader(std::span<const std::uint8_t> bytes, AdtsHeader& header);

// Walks the ADTS frames of a file in order, through a fixed window of the
// file: bytes between frames that are not a valid header are skipped one by
// one (so junk and damage cost only themselves), and so is a frame cut
// short by the end of the file. A frame counts only when the next header
// follows it, or the file ends.
class AdtsFrameReader {
public:
    // `file` must outlive the reader; reading starts at offset 0.
    explicit AdtsFrameReader(File& file);

    // The next whole frame, header included, valid until the next call;
    // empty at the end of the file or on a read error.
    std::span<const std::uint8_t> Next();
    void Rewind();

private:
    // Makes `count` bytes from begin_ available; false at the end.
    bool Fill(std::size_t count);

    File& file_;
    std::vector<std::uint8_t> window_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    std::uint64_t fileOffset_ = 0; // of window_[end_]
    bool atEnd_ = false;
};

} // namespace wavelory
