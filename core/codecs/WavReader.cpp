/*
 * Walks the chunk headers of a RIFF WAVE file with positional reads, keeps the first "fmt " and
 * "data" chunks, then hands out whole frames of the data. Open takes the File and runs Parse,
 * closing again if Parse fails. Parse fills format_, dataOffset_, dataSize_ and frameCount_. Read
 * and SeekToFrame then move position_, a byte offset into the data, only by whole multiples of
 * blockAlign.
 */
#include "core/codecs/WavReader.h"

#include "core/common/BitReader.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace wavelory {

namespace {

// The "fmt " chunk of WAVE_FORMAT_EXTENSIBLE: the 16 common bytes, then
// extra size, valid bits, channel mask and the sub-format GUID.
constexpr std::size_t kFormatSize = 16;
constexpr std::size_t kExtensibleFormatSize = 40;
constexpr std::size_t kSubFormatOffset = 24;
constexpr std::uint8_t kPcmSubFormat[16] = {
    0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// Compares four bytes only, so every id given is a four-character literal.
bool IdIs(const std::uint8_t* p, const char (&id)[5])
{
    return std::memcmp(p, id, 4) == 0;
}

bool ReadExactly(File& file, std::uint64_t offset, void* data, std::size_t size)
{
    const std::optional<std::size_t> got = file.ReadAt(offset, data, size);
    return got && *got == size;
}

// Reads the "fmt " chunk body at `offset` into `format`; false when it is
// too short or not PCM. Other fields are checked by the caller.
bool ReadFormat(File& file, std::uint64_t offset, std::uint32_t chunkSize, WavFormat& format)
{
    if (chunkSize < kFormatSize)
        return false;
    std::uint8_t bytes[kExtensibleFormatSize];
    // Reads no more than the 40 bytes of the extensible layout; a longer chunk's remaining bytes
    // are ignored.
    const std::size_t wanted = std::min<std::size_t>(chunkSize, sizeof bytes);
    const std::optional<std::size_t> got = file.ReadAt(offset, bytes, wanted);
    // Checked against the bytes actually read, since the file may end before the declared chunk
    // does.
    if (!got || *got < kFormatSize)
        return false;
    BitReader fields(bytes, *got);
    format.formatTag = fields.ReadU16();
    format.channels = fields.ReadU16();
    format.sampleRate = fields.ReadU32();
    format.avgBytesPerSecond = fields.ReadU32();
    format.blockAlign = fields.ReadU16();
    format.bitsPerSample = fields.ReadU16();
    if (format.formatTag == kWavFormatPcm)
        return true;
    // The sub-format bytes sit at 24 to 39, hence the 40-byte minimum before they are compared.
    return format.formatTag == WavReader::kFormatExtensible && *got >= kExtensibleFormatSize &&
        std::memcmp(bytes + kSubFormatOffset, kPcmSubFormat, sizeof kPcmSubFormat) == 0;
}

bool Supported(const WavFormat& format)
{
    const bool channelsOk = format.channels == 1 || format.channels == 2;
    const bool bitsOk = format.bitsPerSample == 8 || format.bitsPerSample == 16;
    // This also gives a block align of at least 1, so Parse and Read never divide by zero; stereo
    // 16-bit needs 2 * 16 / 8 = 4.
    return channelsOk && bitsOk && format.sampleRate != 0 &&
        format.blockAlign == format.channels * format.bitsPerSample / 8;
}

} // namespace

bool WavReader::Open(const std::string& path)
{
    Close();
    std::optional<File> file = File::OpenForReading(path);
    if (!file)
        return false;
    file_ = std::move(*file);
    if (!Parse()) {
        Close();
        return false;
    }
    return true;
}

bool WavReader::Parse()
{
    const std::optional<std::uint64_t> fileSize = file_.Size();
    if (!fileSize || *fileSize < 12)
        return false;
    const std::uint64_t end = *fileSize;
    std::uint8_t riff[12];
    if (!ReadExactly(file_, 0, riff, sizeof riff) || !IdIs(riff, "RIFF") || !IdIs(riff + 8, "WAVE"))
        return false;

    // The RIFF size is not trusted: unfinished files hold a placeholder.
    // `position` never passes `end`, and adding a 32-bit size to an offset
    // below the (63-bit) file length cannot overflow.
    bool haveFormat = false;
    bool haveData = false;
    std::uint64_t position = 12;
    // Ends after kMaxChunks headers, once both chunks are found, or when fewer than 8 bytes remain
    // for a header.
    for (unsigned chunk = 0; chunk < kMaxChunks && !(haveFormat && haveData) && end - position >= 8;
         ++chunk) {
        std::uint8_t header[8];
        if (!ReadExactly(file_, position, header, sizeof header))
            return false;
        BitReader fields(header, sizeof header);
        fields.SkipBytes(4); // the id
        const std::uint32_t size = fields.ReadU32();
        const std::uint64_t body = position + 8;
        if (!haveFormat && IdIs(header, "fmt ")) {
            if (!ReadFormat(file_, body, size, format_))
                return false;
            haveFormat = true;
        } else if (!haveData && IdIs(header, "data")) {
            dataOffset_ = body;
            // A placeholder is clipped to the file: 4294967295 declared at body 44 of a
            // 1000044-byte file gives 1000000.
            dataSize_ = std::min<std::uint64_t>(size, end - body);
            haveData = true;
        }
        // A chunk of odd size 7 at body 20 has a pad byte, so the next header is at 28.
        const std::uint64_t next = body + size + (size & 1);
        if (next > end)
            break;
        position = next;
    }
    if (!haveFormat || !haveData || !Supported(format_))
        return false;
    // 1000001 bytes at a block align of 4 give 250000 frames; the last byte is never read.
    frameCount_ = dataSize_ / format_.blockAlign;
    position_ = 0;
    return true;
}

void WavReader::Close()
{
    file_.Close();
    format_ = {};
    dataOffset_ = 0;
    dataSize_ = 0;
    frameCount_ = 0;
    position_ = 0;
}

std::uint64_t WavReader::FramePosition() const
{
    return format_.blockAlign == 0 ? 0 : position_ / format_.blockAlign;
}

std::optional<std::size_t> WavReader::Read(void* data, std::size_t size)
{
    if (!IsOpen())
        return std::nullopt;
    const std::uint64_t align = format_.blockAlign;
    const std::uint64_t remaining = frameCount_ * align - position_;
    // Rounds down to whole frames: size 10, align 4 and 100 bytes left ask for 8.
    const std::uint64_t wanted = std::min<std::uint64_t>(size, remaining) / align * align;
    if (wanted == 0)
        return 0;
    const std::optional<std::size_t> got =
        file_.ReadAt(dataOffset_ + position_, data, static_cast<std::size_t>(wanted));
    if (!got)
        return std::nullopt;
    // A file cut short since Open may end inside a frame.
    const std::size_t whole = *got / align * align;
    position_ += whole;
    return whole;
}

bool WavReader::SeekToFrame(std::uint64_t frame)
{
    if (!IsOpen() || frame > frameCount_)
        return false;
    // Frame FrameCount() itself is allowed and leaves the next Read returning 0.
    position_ = frame * format_.blockAlign;
    return true;
}

} // namespace wavelory
