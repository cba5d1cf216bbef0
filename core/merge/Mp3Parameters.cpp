#include "core/merge/Mp3Parameters.h"

#include "core/codecs/Mp3Frames.h"
#include "core/common/File.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace wavelory {
namespace {

// How far past the tags a first frame is looked for. Encoders put it right
// there; anything further is not a file we can describe with confidence.
constexpr std::size_t kScanWindow = 65536;
// Room past the window for the longest frame (MPEG 2.5 layer II at
// 160 kbit/s and 8000 Hz: 2881 bytes) and the header after it.
constexpr std::size_t kReadAhead = 4096;
// Some taggers stack tags. Skipping only a few bounds the reads a crafted
// file can cause; the scan then starts at whatever follows.
constexpr int kMaxLeadingTags = 4;

constexpr std::size_t kFrameHeaderSize = 4;
static_assert(kReadAhead >= 2881 + kFrameHeaderSize);

} // namespace

std::optional<std::uint64_t> EndOfLeadingId3v2Tags(File& file)
{
    std::uint64_t end = 0;
    for (int tag = 0; tag < kMaxLeadingTags; ++tag) {
        std::uint8_t header[kId3v2HeaderSize];
        const std::optional<std::size_t> got = file.ReadAt(end, header, sizeof header);
        if (!got)
            return std::nullopt;
        if (*got != sizeof header)
            break;
        const std::optional<std::uint64_t> length = Id3v2TagLength(header);
        if (!length)
            break;
        end += *length;
    }
    return end;
}

std::optional<Mp3Parameters> ReadMp3Parameters(const std::string& path)
{
    std::optional<File> file = File::OpenForReading(path);
    if (!file)
        return std::nullopt;
    const std::optional<std::uint64_t> fileSize = file->Size();
    if (!fileSize)
        return std::nullopt;

    const std::optional<std::uint64_t> tagsEnd = EndOfLeadingId3v2Tags(*file);
    if (!tagsEnd || *tagsEnd >= *fileSize)
        return std::nullopt;
    const std::uint64_t start = *tagsEnd;

    const std::uint64_t wanted =
        std::min<std::uint64_t>(*fileSize - start, kScanWindow + kReadAhead);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(wanted));
    const std::optional<std::size_t> got = file->ReadAt(start, bytes.data(), bytes.size());
    if (!got)
        return std::nullopt;
    bytes.resize(*got);

    for (std::size_t at = 0; at < kScanWindow && at + kFrameHeaderSize <= bytes.size(); ++at) {
        const std::optional<Mp3FrameHeader> header =
            ParseMp3FrameHeader(std::span(bytes).subspan(at));
        if (!header)
            continue;
        // The read covers the window and the longest frame after it, so a
        // next header missing from `bytes` is missing from the file: a
        // one-frame file, or one cut inside its first frame, still counts.
        const std::size_t next = at + header->length;
        if (next + kFrameHeaderSize <= bytes.size()) {
            const std::optional<Mp3FrameHeader> following =
                ParseMp3FrameHeader(std::span(bytes).subspan(next));
            if (!following || !following->Agrees(*header))
                continue;
        }
        return Mp3Parameters{header->sampleRate, header->channels, 16};
    }
    return std::nullopt;
}

} // namespace wavelory
