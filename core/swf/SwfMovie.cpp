#include "core/swf/SwfMovie.h"

#include "core/common/File.h"
#include "core/swf/SwfBodyLoader.h"

#include <cstring>

namespace wavelory {
namespace {

// The length of a movie with no tags and the usual 15-bit frame rectangle
// (8 + 9 + 2 + 2 bytes); anything shorter is refused.
constexpr std::uint32_t kMinDeclaredLength = 21;
// A probe reads this much of the body: the frame rectangle (up to 17 bytes
// with 31-bit fields), the frame rate and the frame count. Only the first
// 20 are required; the 21st completes the frame count of the widest
// rectangle when the file has it.
constexpr std::uint64_t kProbeBodyBytes = 21;
constexpr std::uint64_t kProbeRequiredBodyBytes = 20;
// Zero bytes after a fully loaded movie, for readers that look one field
// past a tag at the very end.
constexpr std::size_t kTrailingZeros = 2;

} // namespace

void SwfMovie::Clear()
{
    buffer_.Release();
    reader_.Reset(nullptr, 0);
    movieLength_ = 0;
    tagsStart_ = 0;
    tagEnd_ = 0;
}

bool SwfMovie::Load(const std::string& path, LoadMode mode)
{
    Clear();
    if (!LoadFile(path, mode)) {
        buffer_.Release();
        reader_.Reset(nullptr, 0);
        return false;
    }
    if (mode == LoadMode::Probe) {
        buffer_.Release();
        reader_.Reset(nullptr, 0);
    } else {
        PrepareOutputBase(path);
    }
    return true;
}

bool SwfMovie::LoadFile(const std::string& path, LoadMode mode)
{
    std::optional<File> file = File::OpenForReading(path);
    if (!file)
        return false;

    std::array<std::uint8_t, kSwfFileHeaderSize> headerBytes{};
    const std::optional<std::size_t> got = file->Read(headerBytes.data(), headerBytes.size());
    if (!got || *got < headerBytes.size())
        return false;
    const std::optional<SwfFileHeader> header = ParseSwfFileHeader(headerBytes);
    if (!header)
        return false;
    version_ = header->version;
    movieLength_ = header->declaredLength;
    if (header->declaredLength < kMinDeclaredLength)
        return false;

    if (!buffer_.Resize(kSwfFileHeaderSize))
        return false;
    std::memcpy(buffer_.data(), headerBytes.data(), headerBytes.size());

    const bool probe = mode == LoadMode::Probe;
    const std::uint64_t maxBody =
        probe ? kProbeBodyBytes : header->declaredLength - kSwfFileHeaderSize;
    const std::optional<std::uint64_t> body = header->compressed
        ? InflateBody(*file, maxBody, buffer_)
        : ReadPlainBody(*file, maxBody, buffer_);
    if (!body)
        return false;
    if (header->compressed ? *body == 0 : probe && *body < kProbeRequiredBodyBytes)
        return false;

    const std::size_t movieBytes = buffer_.size();
    if (!buffer_.Resize(movieBytes + kTrailingZeros))
        return false;
    std::memset(buffer_.data() + movieBytes, 0, kTrailingZeros);
    if (!probe)
        movieLength_ = static_cast<std::uint32_t>(movieBytes);

    reader_.Reset(buffer_.data(), buffer_.size());
    ParseMovieHeader();
    return true;
}

void SwfMovie::ParseMovieHeader()
{
    reader_.SetPosition(kSwfFileHeaderSize);
    const unsigned bits = reader_.ReadBits(5);
    const std::int32_t xMin = reader_.ReadSignedBits(bits);
    const std::int32_t xMax = reader_.ReadSignedBits(bits);
    const std::int32_t yMin = reader_.ReadSignedBits(bits);
    const std::int32_t yMax = reader_.ReadSignedBits(bits);
    // Fields of at most 31 bits: the differences cannot overflow.
    width_ = (xMax - xMin) / 20;
    height_ = (yMax - yMin) / 20;
    reader_.ReadU8(); // the fraction of the frame rate is not shown
    frameRate_ = reader_.ReadU8();
    frameCount_ = reader_.ReadU16();
    tagsStart_ = reader_.Position();
}

std::optional<SwfMovieInfo> SwfMovie::Probe(const std::string& path)
{
    if (path.empty())
        return std::nullopt;
    SwfMovie movie;
    if (!movie.Load(path, LoadMode::Probe))
        return std::nullopt;
    return SwfMovieInfo{
        movie.width_, movie.height_, movie.frameRate_, movie.frameCount_, movie.version_};
}

SwfTagHeader SwfMovie::ReadTagHeader()
{
    const std::uint16_t codeAndLength = reader_.ReadU16();
    SwfTagHeader header;
    header.code = static_cast<std::uint16_t>(codeAndLength >> 6);
    header.length = codeAndLength & 0x3F;
    if (header.length == 0x3F)
        header.length = reader_.ReadU32();
    tagEnd_ = reader_.Position() + header.length;
    return header;
}

} // namespace wavelory
