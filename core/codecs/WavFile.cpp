/*
 * Writes, patches and reads the fixed 44-byte PCM WAV header. EncodeHeader lays the fields
 * little-endian at fixed offsets, with the placeholder in both sizes. WriteWavSizes later
 * overwrites those two fields in place at the same offsets. ReadWavHeader parses the same layout,
 * reading every field before judging any, and accepts only headers of this exact shape.
 */
#include "core/codecs/WavFile.h"

#include "core/common/BitReader.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace wavelory {

namespace {

using HeaderBytes = std::array<std::uint8_t, kWavHeaderSize>;

// These offsets are shared by encoding and by the later patching of sizes.
constexpr std::uint64_t kRiffSizeOffset = 4;
constexpr std::uint64_t kBlockAlignOffset = 32;
constexpr std::uint64_t kDataSizeOffset = 40;

void PutU16(std::uint8_t* out, std::uint16_t value)
{
    // The low byte comes first, as RIFF is little-endian.
    out[0] = static_cast<std::uint8_t>(value);
    out[1] = static_cast<std::uint8_t>(value >> 8);
}

void PutU32(std::uint8_t* out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void PutId(std::uint8_t* out, const char* id, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i)
        out[i] = static_cast<std::uint8_t>(id[i]);
}

HeaderBytes EncodeHeader(const WavFormat& format)
{
    HeaderBytes bytes{};
    std::uint8_t* p = bytes.data();
    PutId(p, "RIFF", 4);
    PutU32(p + kRiffSizeOffset, kWavSizePlaceholder);
    // The "WAVE" form id and the "fmt " chunk id are adjacent, so they are written as one 8-letter
    // run.
    PutId(p + 8, "WAVEfmt ", 8);
    // 16 is the length of a plain PCM "fmt " chunk.
    PutU32(p + 16, 16);
    PutU16(p + 20, format.formatTag);
    PutU16(p + 22, format.channels);
    PutU32(p + 24, format.sampleRate);
    PutU32(p + 28, format.avgBytesPerSecond);
    PutU16(p + kBlockAlignOffset, format.blockAlign);
    PutU16(p + 34, format.bitsPerSample);
    PutId(p + 36, "data", 4);
    PutU32(p + kDataSizeOffset, kWavSizePlaceholder);
    return bytes;
}

// Whether the next bytes are `id`, which they are read past.
bool ReadId(BitReader& bytes, std::string_view id)
{
    bool same = true;
    for (const char letter : id)
        same = bytes.ReadU8() == static_cast<std::uint8_t>(letter) && same;
    return same;
}

bool WriteU32At(File& file, std::uint64_t offset, std::uint32_t value)
{
    std::uint8_t bytes[4];
    PutU32(bytes, value);
    return file.WriteAt(offset, bytes, sizeof bytes);
}

} // namespace

WavFormat MakeWavFormat(bool stereo, std::uint16_t bitsPerSample, std::uint32_t sampleRate)
{
    WavFormat format;
    format.formatTag = kWavFormatPcm;
    format.channels = stereo ? 2 : 1;
    format.sampleRate = sampleRate;
    // Deliberately a 32-bit product: the value players have always been given.
    const std::uint32_t bitsPerSecond = std::uint32_t{format.channels} * bitsPerSample * sampleRate;
    format.avgBytesPerSecond = bitsPerSecond / 8;
    // Mono 8-bit gives 1, and stereo 16-bit gives 4.
    format.blockAlign = static_cast<std::uint16_t>(format.channels * bitsPerSample / 8);
    format.bitsPerSample = bitsPerSample;
    return format;
}

std::uint64_t WavDataLimit(std::uint16_t blockAlign)
{
    // Treating 0 as 1 avoids dividing by zero.
    const std::uint64_t block = blockAlign == 0 ? 1 : blockAlign;
    return kWavMaxDataSize / block * block;
}

bool WriteWavHeader(File& file, bool stereo, std::uint16_t bitsPerSample, std::uint32_t sampleRate)
{
    return WriteWavHeader(file, MakeWavFormat(stereo, bitsPerSample, sampleRate));
}

bool WriteWavHeader(File& file, const WavFormat& format)
{
    const HeaderBytes header = EncodeHeader(format);
    return file.Write(header.data(), header.size());
}

bool WriteWavSizes(File& file, std::uint64_t dataSize)
{
    // Sizes past the limit are refused before anything is written.
    if (dataSize > kWavMaxDataSize)
        return false;
    const std::uint64_t size = kWavHeaderSize + dataSize;
    // The RIFF size counts all bytes after its own 8. For example, 1000 data bytes give a
    // 1044-byte file and a RIFF size of 1036.
    return WriteU32At(file, kRiffSizeOffset, static_cast<std::uint32_t>(size - 8)) &&
        WriteU32At(file, kDataSizeOffset, static_cast<std::uint32_t>(dataSize));
}

std::optional<WavHeader> ReadWavHeader(std::span<const std::uint8_t, kWavHeaderSize> bytes)
{
    BitReader fields(bytes);
    const bool riff = ReadId(fields, "RIFF");
    fields.ReadU32(); // the RIFF size
    const bool wave = ReadId(fields, "WAVEfmt ");
    const bool plainFormat = fields.ReadU32() == 16;
    WavHeader header;
    WavFormat& format = header.format;
    format.formatTag = fields.ReadU16();
    format.channels = fields.ReadU16();
    format.sampleRate = fields.ReadU32();
    format.avgBytesPerSecond = fields.ReadU32();
    format.blockAlign = fields.ReadU16();
    format.bitsPerSample = fields.ReadU16();
    const bool data = ReadId(fields, "data");
    header.dataSize = fields.ReadU32();
    const bool pcm = format.formatTag == kWavFormatPcm &&
        (format.channels == 1 || format.channels == 2) &&
        (format.bitsPerSample == 8 || format.bitsPerSample == 16) && format.sampleRate > 0 &&
        format.blockAlign == format.channels * format.bitsPerSample / 8;
    if (!riff || !wave || !plainFormat || !data || !pcm || fields.Overran())
        return std::nullopt;
    return header;
}

} // namespace wavelory
