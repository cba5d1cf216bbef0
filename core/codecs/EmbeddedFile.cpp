#include "core/codecs/EmbeddedFile.h"

#include "core/codecs/Mp3Frames.h"
#include "core/codecs/WavFile.h"
#include "core/common/BitReader.h"
#include "core/common/Signatures.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

namespace wavelory {
namespace {

// Signature, version and declared length.
constexpr std::size_t kMovieHeaderSize = 8;

constexpr std::size_t kRiffHeaderSize = 12; // "RIFF", size, "WAVE"
constexpr std::size_t kChunkHeaderSize = 8; // id, size
constexpr std::size_t kFormatFields = 16;
// The fields of WAVE_FORMAT_EXTENSIBLE past the common ones: extra size,
// valid bits, channel mask, then the subformat's GUID.
constexpr std::size_t kExtensibleSubformatAt = kFormatFields + 8;
constexpr std::size_t kGuidSize = 16;
constexpr std::uint16_t kWaveFormatFloat = 3;
constexpr std::uint16_t kWaveFormatALaw = 6;
constexpr std::uint16_t kWaveFormatMuLaw = 7;
constexpr std::uint16_t kWaveFormatExtensible = 0xFFFE;
// A subformat GUID that stands for a format tag is the tag in its first two
// bytes, then these.
constexpr std::array<std::uint8_t, 14> kSubformatTail = {
    0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
constexpr std::uint32_t kMaxWaveRate = 192000;

bool StartsWith(std::span<const std::uint8_t> bytes, std::string_view prefix)
{
    return bytes.size() >= prefix.size() &&
        std::memcmp(bytes.data(), prefix.data(), prefix.size()) == 0;
}

// The first frame of MP3 data: after an ID3v2 tag (and the zeros writers
// pad one with) any layer III frame; at the very start only one that the
// next frame's header confirms, as a sync-like pair of bytes is easily had.
std::optional<Mp3FrameHeader> FirstMp3Frame(std::span<const std::uint8_t> data)
{
    if (StartsWith(data, "ID3")) {
        const std::optional<std::uint64_t> tag = Id3v2TagLength(data);
        if (!tag || *tag >= data.size())
            return std::nullopt;
        std::span<const std::uint8_t> rest = data.subspan(static_cast<std::size_t>(*tag));
        const auto frame =
            std::find_if(rest.begin(), rest.end(), [](std::uint8_t byte) { return byte != 0; });
        rest = rest.subspan(static_cast<std::size_t>(frame - rest.begin()));
        const std::optional<Mp3FrameHeader> header = ParseMp3FrameHeader(rest);
        if (!header || header->layer != 3)
            return std::nullopt;
        return header;
    }
    const std::optional<Mp3FrameHeader> first = ParseMp3FrameHeader(data);
    if (!first || first->layer != 3 || first->length > data.size() ||
        data.size() - first->length < 4)
        return std::nullopt;
    const std::optional<Mp3FrameHeader> second = ParseMp3FrameHeader(data.subspan(first->length));
    if (!second || !first->Agrees(*second))
        return std::nullopt;
    return first;
}

// The fields of a "fmt " chunk that decide whether it is converted.
struct WaveFormat {
    // The format tag; an extensible format's subformat, when that stands
    // for a tag, else none.
    std::optional<std::uint16_t> tag;
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
};

// A RIFF WAVE file's format and samples, as far as its chunks are there.
struct WaveChunks {
    std::optional<WaveFormat> format;
    // The data chunk, cut to the bytes there are.
    std::optional<std::span<const std::uint8_t>> data;
};

WaveFormat ReadWaveFormat(std::span<const std::uint8_t> chunk)
{
    BitReader fields(chunk);
    WaveFormat format;
    format.tag = fields.ReadU16();
    format.channels = fields.ReadU16();
    format.sampleRate = fields.ReadU32();
    fields.ReadU32(); // average bytes per second
    format.blockAlign = fields.ReadU16();
    format.bitsPerSample = fields.ReadU16();
    if (format.tag == kWaveFormatExtensible) {
        const std::span<const std::uint8_t> guid =
            chunk.size() >= kExtensibleSubformatAt + kGuidSize
            ? chunk.subspan(kExtensibleSubformatAt, kGuidSize)
            : std::span<const std::uint8_t>();
        if (!guid.empty() &&
            std::equal(kSubformatTail.begin(), kSubformatTail.end(), guid.begin() + 2))
            format.tag = static_cast<std::uint16_t>(guid[0] | guid[1] << 8);
        else
            format.tag.reset();
    }
    return format;
}

// Nothing when the data is no RIFF WAVE file. Its chunks are walked within
// the data, whatever the RIFF size says (writers get it wrong), to the
// first "fmt " and "data" chunks.
std::optional<WaveChunks> ReadWaveChunks(std::span<const std::uint8_t> data)
{
    if (data.size() < kRiffHeaderSize || !StartsWith(data, "RIFF") ||
        !StartsWith(data.subspan(8), "WAVE"))
        return std::nullopt;
    WaveChunks chunks;
    std::uint64_t at = kRiffHeaderSize;
    while (data.size() - at >= kChunkHeaderSize && !(chunks.format && chunks.data)) {
        const std::span<const std::uint8_t> header = data.subspan(at, kChunkHeaderSize);
        const std::uint64_t size = BitReader(header.subspan(4)).ReadU32();
        const std::uint64_t bodyAt = at + kChunkHeaderSize;
        const std::span<const std::uint8_t> body = data.subspan(static_cast<std::size_t>(bodyAt),
            static_cast<std::size_t>(std::min<std::uint64_t>(size, data.size() - bodyAt)));
        if (StartsWith(header, "fmt ") && !chunks.format && body.size() >= kFormatFields)
            chunks.format = ReadWaveFormat(body);
        else if (StartsWith(header, "data") && !chunks.data)
            chunks.data = body;
        // Chunks are padded to an even size.
        at = bodyAt + size + (size & 1);
        if (at > data.size())
            break;
    }
    return chunks;
}

std::string FormatName(std::optional<std::uint16_t> tag)
{
    if (!tag)
        return "an unknown extensible format";
    switch (*tag) {
    case kWaveFormatFloat:
        return "IEEE float";
    case kWaveFormatALaw:
        return "A-law";
    case kWaveFormatMuLaw:
        return "\u00B5-law";
    default:
        break;
    }
    std::array<char, 16> hex{};
    std::snprintf(hex.data(), hex.size(), "0x%X", unsigned{*tag});
    return std::string("format ") + hex.data();
}

// What keeps the file from being converted; empty when nothing does.
std::vector<std::string> WaveProblems(const WaveChunks& chunks)
{
    std::vector<std::string> problems;
    if (!chunks.format) {
        problems.push_back("no format chunk");
    } else if (const WaveFormat& format = *chunks.format; format.tag != kWavFormatPcm) {
        // The shape of another coding's fields means something else.
        problems.push_back(FormatName(format.tag));
    } else {
        if (format.channels != 1 && format.channels != 2)
            problems.push_back(std::to_string(format.channels) + " channels");
        if (format.bitsPerSample != 8 && format.bitsPerSample != 16)
            problems.push_back(std::to_string(format.bitsPerSample) + "-bit");
        if (format.sampleRate == 0 || format.sampleRate > kMaxWaveRate)
            problems.push_back(std::to_string(format.sampleRate) + " Hz");
        // Frames padded out or cut short are not laid out as PCM frames are.
        if (problems.empty() && format.blockAlign != format.channels * format.bitsPerSample / 8)
            problems.push_back("block align " + std::to_string(format.blockAlign));
    }
    if (!chunks.data)
        problems.push_back("no data chunk");
    return problems;
}

std::uint8_t RateIndexOf(std::uint32_t rate)
{
    const auto found = std::find(kFlashSoundRates.begin(), kFlashSoundRates.end(), rate);
    return found == kFlashSoundRates.end()
        ? 0
        : static_cast<std::uint8_t>(found - kFlashSoundRates.begin());
}

SoundDescription DescriptionOf(
    std::uint8_t codec, std::uint32_t rate, std::uint16_t channels, std::uint16_t bits)
{
    SoundDescription description;
    description.format = {codec, RateIndexOf(rate), bits == 16, channels == 2};
    description.origin = SoundOrigin::Embedded;
    description.ownSampleRate = rate;
    return description;
}

} // namespace

EmbeddedKind ClassifyEmbedded(std::span<const std::uint8_t> data)
{
    if (data.size() >= kMovieHeaderSize && IsSwfSignature(data))
        return EmbeddedKind::Movie;
    if (FirstMp3Frame(data))
        return EmbeddedKind::Mp3;
    if (const std::optional<WaveChunks> wave = ReadWaveChunks(data))
        return WaveProblems(*wave).empty() ? EmbeddedKind::WavPcm : EmbeddedKind::WavOther;
    return EmbeddedKind::Other;
}

std::optional<EmbeddedSound> EmbeddedSoundOf(std::span<const std::uint8_t> data)
{
    switch (ClassifyEmbedded(data)) {
    case EmbeddedKind::Mp3: {
        const Mp3FrameHeader frame = *FirstMp3Frame(data);
        EmbeddedSound sound;
        sound.description = DescriptionOf(kFlashCodecMp3, frame.sampleRate, frame.channels, 16);
        sound.data = data;
        sound.sampleRate = frame.sampleRate;
        sound.channels = frame.channels;
        sound.bits = 16;
        sound.codingName = std::string(frame.version == 1 ? "MPEG-1"
                                   : frame.version == 2   ? "MPEG-2"
                                                          : "MPEG-2.5") +
            " layer III";
        return sound;
    }
    case EmbeddedKind::WavPcm: {
        const WaveChunks wave = *ReadWaveChunks(data);
        const WaveFormat& format = *wave.format;
        EmbeddedSound sound;
        sound.description = DescriptionOf(kFlashCodecUncompressedLittleEndian, format.sampleRate,
            format.channels, format.bitsPerSample);
        const std::size_t frames = wave.data->size() / format.blockAlign;
        sound.data = wave.data->first(frames * format.blockAlign);
        sound.sampleRate = format.sampleRate;
        sound.channels = format.channels;
        sound.bits = format.bitsPerSample;
        sound.samples = static_cast<std::uint32_t>(frames);
        sound.codingName = std::to_string(format.bitsPerSample) + "-bit PCM";
        return sound;
    }
    case EmbeddedKind::Other:
    case EmbeddedKind::Movie:
    case EmbeddedKind::WavOther:
        break;
    }
    return std::nullopt;
}

std::string UnconvertedWaveCoding(std::span<const std::uint8_t> data)
{
    const std::optional<WaveChunks> wave = ReadWaveChunks(data);
    if (!wave)
        return {};
    std::string text;
    for (const std::string& problem : WaveProblems(*wave))
        text += (text.empty() ? "" : ", ") + problem;
    return text;
}

} // namespace wavelory
