// Loading an FLV file and walking its tags.
#include "core/flv/FlvFile.h"

#include "core/common/File.h"
#include "core/common/FileSystem.h"
#include "core/common/MessagePump.h"

#include <algorithm>
#include <array>

namespace wavelory {
namespace {

// Decodes the 3-byte data size field of a tag header.
std::uint32_t BigEndian24(const std::uint8_t* bytes)
{
    return std::uint32_t{bytes[0]} << 16 | std::uint32_t{bytes[1]} << 8 | bytes[2];
}

// Decodes the header's 4-byte offset of the first tag.
std::uint32_t BigEndian32(const std::uint8_t* bytes)
{
    return std::uint32_t{bytes[0]} << 24 | BigEndian24(bytes + 1);
}

} // namespace

FlvFile::~FlvFile()
{
    // An output still open is finished, not left with a placeholder header.
    FinishOutput();
}

void FlvFile::Reset()
{
    // The output is finished first, so any file from an earlier load is closed before its path is
    // cleared.
    FinishOutput();
    window_.Release();
    reader_.Reset(nullptr, 0);
    version_ = 0;
    sampleRate_ = 0;
    bitsPerSample_ = 0;
    channels_ = 0;
    sampleCount_ = 0;
    outputPath_.clear();
    aacProfile_ = 0;
    aacSampleRateIndex_ = 0;
    aacChannelConfig_ = 0;
    size_ = 0;
    firstTag_ = 0;
    streamFormat_ = 0;
    outputKind_ = OutputKind::None;
    outputCreated_ = false;
    basePath_.clear();
}

bool FlvFile::Load(const std::string& path, bool headerOnly)
{
    Reset();
    std::optional<File> file = File::OpenForReading(path);
    if (!file)
        return false;
    std::array<std::uint8_t, kHeaderSize> header{};
    const std::optional<std::size_t> got = file->Read(header.data(), header.size());
    // Fewer than nine bytes or a missing "FLV" signature fails; header[4], the type flags, is not
    // checked.
    if (!got || *got < header.size() || header[0] != 'F' || header[1] != 'L' || header[2] != 'V')
        return false;
    const std::optional<std::uint64_t> fileSize = file->Size();
    if (!fileSize)
        return false;

    version_ = header[3];
    size_ = *fileSize;
    // The previous-tag-size field after the header is never read.
    firstTag_ = std::uint64_t{BigEndian32(&header[5])} + 4;
    // A header-only load attaches no window, so the file is closed when this returns.
    if (!headerOnly) {
        window_.Attach(std::move(*file), size_);
        ChooseBasePath(path);
    }
    return true;
}

bool FlvFile::WalkTags(ProgressSink& progress)
{
    std::uint64_t position = firstTag_;
    progress.reportPosition(std::min(position, size_));
    pumpMessages();

    while (position < size_) {
        const auto header = window_.Bytes(position, kTagHeaderSize);
        if (!header)
            break; // a tag header cut off by the end of the file
        const std::uint8_t type = (*header)[0];
        const std::uint32_t dataSize = BigEndian24(header->data() + 1);
        const std::uint64_t dataStart = position + kTagHeaderSize;
        const std::uint64_t tagEnd = dataStart + dataSize;
        // A tag whose data would run past the file's size ends the walk.
        if (tagEnd > size_)
            break;
        // An audio tag with no data has no sound-information byte either.
        if (type == kAudioTag && dataSize != 0) {
            const auto data = window_.Bytes(dataStart, dataSize);
            if (!data)
                break;
            // reader_ views the window's bytes only while the handler runs and is cleared right
            // after.
            reader_.Reset(data->data(), data->size());
            const bool goOn = HandleAudioTag();
            reader_.Reset(nullptr, 0);
            if (!goOn)
                break;
        }
        // For example, a tag at 13 with 100 data bytes ends at 124, and the next tag starts at
        // 128.
        position = tagEnd + 4; // past the previous-tag-size field
        progress.reportPosition(std::min(position, size_));
        pumpMessages();
        if (progress.cancelRequested())
            break;
    }
    // The output is finished here on every exit, including cancel, a refused stream and a
    // truncated tag.
    FinishOutput();
    return true;
}

std::string FlvFile::FreeOutputName(std::string_view extension) const
{
    std::string candidate = basePath_ + std::string(extension);
    // If "clip.mp3" is taken, this tries "clip_1.mp3", then "clip_2.mp3", and so on.
    for (std::uint64_t n = 1; files::NameTaken(candidate); ++n)
        candidate = basePath_ + "_" + std::to_string(n) + std::string(extension);
    return candidate;
}

void FlvFile::ChooseBasePath(const std::string& sourcePath)
{
    basePath_ =
        ChooseOutputBase(sourcePath, places_, kFallbackFolder, [this](const std::string& base) {
            basePath_ = base;
            return TakesNewFile(FreeOutputName(".mp3"));
        });
}

} // namespace wavelory
