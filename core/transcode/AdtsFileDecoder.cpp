#include "core/transcode/AacStreamDecoder.h"
#include "core/transcode/OutputFileDecoder.h"

#include <array>
#include <optional>

namespace wavelory {

namespace {

constexpr std::size_t kAdtsHeaderBytes = 7;
constexpr std::size_t kAdtsCheckBytes = 2; // the CRC after a protected header
// Rate indexes from 13 on name no rate.
constexpr unsigned kAdtsRateIndexes = 13;

// What one ADTS header says.
struct AdtsHeaderFields {
    unsigned profile = 0; // the object type minus one
    unsigned rateIndex = 0;
    unsigned channelConfig = 0;
    std::size_t headerBytes = 0; // 7, or 9 with the check word
    std::size_t frameBytes = 0; // the header included

    bool SameStream(const AdtsHeaderFields& other) const
    {
        return profile == other.profile && rateIndex == other.rateIndex &&
            channelConfig == other.channelConfig;
    }
};

// Nothing unless the bytes start a frame of one raw data block of a rate
// and a channel layout the header names.
std::optional<AdtsHeaderFields> ReadAdtsHeader(std::span<const std::uint8_t, kAdtsHeaderBytes> h)
{
    // The 12-bit sync word, then the layer, which is always 0.
    if (h[0] != 0xFF || (h[1] & 0xF6) != 0xF0)
        return std::nullopt;
    AdtsHeaderFields fields;
    fields.headerBytes = kAdtsHeaderBytes + ((h[1] & 0x01) != 0 ? 0 : kAdtsCheckBytes);
    fields.profile = h[2] >> 6;
    fields.rateIndex = (h[2] >> 2) & 0x0F;
    fields.channelConfig = (h[2] & 0x01) << 2 | h[3] >> 6;
    fields.frameBytes = std::size_t{h[3] & 0x03u} << 11 | std::size_t{h[4]} << 3 | h[5] >> 5;
    const unsigned rawBlocks = h[6] & 0x03;
    if (fields.rateIndex >= kAdtsRateIndexes || fields.channelConfig == 0 || rawBlocks != 0 ||
        fields.frameBytes <= fields.headerBytes)
        return std::nullopt;
    return fields;
}

// The AudioSpecificConfig a header stands for: the object type, the rate
// index and the channel configuration.
std::array<std::uint8_t, 2> ConfigOf(const AdtsHeaderFields& fields)
{
    const unsigned objectType = fields.profile + 1;
    return {static_cast<std::uint8_t>(objectType << 3 | fields.rateIndex >> 1),
        static_cast<std::uint8_t>((fields.rateIndex & 1) << 7 | fields.channelConfig << 3)};
}

} // namespace

FileDecoding DecodeAdtsFile(FileWindow& window, PcmSink& sink, const std::atomic<bool>& cancel)
{
    AacStreamDecoder decoder(sink);
    std::optional<AdtsHeaderFields> stream;
    for (std::uint64_t at = 0; at < window.size();) {
        if (cancel.load(std::memory_order_relaxed))
            return FileDecoding::Cancelled;
        const auto headerBytes = window.Bytes(at, kAdtsHeaderBytes);
        if (!headerBytes)
            return FileDecoding::Unreadable;
        const std::optional<AdtsHeaderFields> header =
            ReadAdtsHeader(headerBytes->first<kAdtsHeaderBytes>());
        if (!header)
            return FileDecoding::Unreadable;
        if (!stream || !stream->SameStream(*header)) {
            if (!decoder.Configure(ConfigOf(*header)))
                return FileDecoding::Unreadable;
            stream = header;
        }
        // A frame that goes past the file's end was cut short.
        const auto frame = window.Bytes(at, header->frameBytes);
        if (!frame)
            return FileDecoding::Unreadable;
        if (!decoder.Feed(frame->subspan(header->headerBytes)))
            return FileDecoding::Unreadable;
        at += header->frameBytes;
    }
    return decoder.Finish() == StreamResult::Finished ? FileDecoding::Complete
                                                      : FileDecoding::Unreadable;
}

} // namespace wavelory
