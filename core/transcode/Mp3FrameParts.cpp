/*
 * Takes layer III frames apart and lays them out again. UnpackMp3Frames walks the frames, joins
 * every slot into one image of the main data stream, and copies out the Huffman bytes of each kept
 * frame using main_data_begin and the side information. Mp3FramePacker receives those parts in
 * order and places each frame's data as early as the reservoir allows. It rewrites main_data_begin
 * and the bitrate and padding bits, and holds each frame in pending_ until data laid out later has
 * passed its slot. Completed frames collect in out_, which Take hands over.
 */
#include "core/transcode/Mp3FrameParts.h"

#include "core/codecs/Mp3Frames.h"
#include "core/common/BitReader.h"

#include <algorithm>
#include <utility>

namespace wavelory {
namespace {

constexpr std::size_t kHeaderSize = 4;
constexpr unsigned kLastBitrateIndex = 14;

std::size_t SideInfoSize(bool mpeg1, bool mono)
{
    // The sizes follow from the fields read in ReadSideInfo. For MPEG-1 stereo: 9 + 3 + 8 bits,
    // then 4 × 59 bits, make 256 bits, which is 32 bytes.
    return mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
}

struct SideFacts {
    unsigned mainDataBegin = 0;
    std::uint32_t dataBits = 0; // part2_3_length over granules and channels
};

SideFacts ReadSideInfo(std::span<const std::uint8_t> side, bool mpeg1, unsigned channels)
{
    BitReader fields(side);
    SideFacts facts;
    // Private bits take 5 (mono) or 3 bits in MPEG-1, followed by 4 scfsi bits per channel; MPEG-2
    // has 1 or 2 private bits and no scfsi.
    facts.mainDataBegin = fields.ReadBits(mpeg1 ? 9 : 8);
    if (mpeg1)
        fields.ReadBits((channels == 1 ? 5 : 3) + 4 * channels); // private bits, scfsi
    else
        fields.ReadBits(channels == 1 ? 1 : 2); // private bits
    const unsigned granules = mpeg1 ? 2 : 1;
    // Each granule and channel has 12 bits of part2_3_length followed by 23 + 24 (MPEG-1) or 27 +
    // 24 (MPEG-2) bits skipped.
    for (unsigned i = 0; i < granules * channels; ++i) {
        facts.dataBits += fields.ReadBits(12);
        fields.ReadBits(mpeg1 ? 23 : 27); // the rest of the granule's fields
        fields.ReadBits(24);
    }
    return facts;
}

} // namespace

std::optional<Mp3FrameParts> UnpackMp3Frames(
    std::span<const std::uint8_t> stream, std::size_t first, std::size_t count)
{
    Mp3FrameParts parts;
    // Where each frame's slot begins in the main data stream, which is the
    // slots one after another.
    std::uint64_t slotStart = 0;
    std::vector<std::uint8_t> slots;
    std::size_t offset = 0;
    // The loop stops after first + count frames or at the end of the stream, so fewer frames may
    // come back.
    for (std::size_t index = 0; index < first + count && offset < stream.size(); ++index) {
        const std::span<const std::uint8_t> rest = stream.subspan(offset);
        const std::optional<Mp3FrameHeader> header = ParseMp3FrameHeader(rest);
        // A protection bit of 0 means a 16-bit CRC follows the header and shifts the side
        // information, so such streams are refused.
        const bool protectedByCrc = rest.size() > 1 && (rest[1] & 1) == 0;
        if (!header || header->layer != 3 || protectedByCrc || header->length > rest.size())
            return std::nullopt;
        const bool mpeg1 = header->version == 1;
        const std::size_t sideSize = SideInfoSize(mpeg1, header->channels == 1);
        if (header->length < kHeaderSize + sideSize)
            return std::nullopt;
        const std::span<const std::uint8_t> side = rest.subspan(kHeaderSize, sideSize);
        const std::span<const std::uint8_t> slot =
            rest.subspan(kHeaderSize + sideSize, header->length - kHeaderSize - sideSize);
        // Every slot is added, including those of frames before `first`, because kept frames may
        // point back into them.
        slots.insert(slots.end(), slot.begin(), slot.end());
        if (index >= first) {
            const SideFacts facts = ReadSideInfo(side, mpeg1, header->channels);
            // Rounded up to whole bytes: 4001 bits need 501 bytes.
            const std::uint32_t dataSize = (facts.dataBits + 7) / 8;
            // The data must not begin before the stream's first slot, and must end within this
            // frame's own slot.
            if (facts.mainDataBegin > slotStart ||
                slotStart - facts.mainDataBegin + dataSize > slotStart + slot.size())
                return std::nullopt;
            const std::uint64_t dataStart = slotStart - facts.mainDataBegin;
            Mp3FramePart part;
            part.header = std::uint32_t{rest[0]} << 24 | std::uint32_t{rest[1]} << 16 |
                std::uint32_t{rest[2]} << 8 | rest[3];
            std::copy(side.begin(), side.end(), part.side.begin());
            part.sideSize = static_cast<std::uint8_t>(sideSize);
            part.dataOffset = static_cast<std::uint32_t>(parts.mainData.size());
            part.dataSize = dataSize;
            parts.mainData.insert(parts.mainData.end(),
                slots.begin() + static_cast<std::ptrdiff_t>(dataStart),
                slots.begin() + static_cast<std::ptrdiff_t>(dataStart + dataSize));
            parts.frames.push_back(part);
        }
        slotStart += slot.size();
        offset += header->length;
    }
    return parts;
}

Mp3FramePacker::Mp3FramePacker(bool mpeg1, std::uint32_t sampleRate, int kbps)
    : mpeg1_(mpeg1)
    , sampleRate_(sampleRate)
{
    // A kbps missing from the table leaves index 1.
    bitrateIndex_ = 1;
    for (unsigned index = 1; index <= kLastBitrateIndex; ++index) {
        if (Mp3Layer3Bitrate(mpeg1, index) == static_cast<unsigned>(kbps))
            bitrateIndex_ = index;
    }
}

std::uint32_t Mp3FramePacker::FrameBytes(unsigned bitrateIndex) const
{
    // Rounds down: 128 kbps at 44100 Hz gives 144000 × 128 / 44100 = 417 bytes.
    return (mpeg1_ ? 144000 : 72000) * Mp3Layer3Bitrate(mpeg1_, bitrateIndex) / sampleRate_;
}

bool Mp3FramePacker::Add(const Mp3FramePart& frame, std::span<const std::uint8_t> data)
{
    // The bytes of frame n are those that bring the stream to n + 1 frames
    // at exactly the bitrate, so one frame in so many carries a padding byte.
    const std::uint64_t perFrame =
        std::uint64_t{mpeg1_ ? 144000U : 72000U} * Mp3Layer3Bitrate(mpeg1_, bitrateIndex_);
    // The size is the difference of floored running totals. At 128 kbps and 44100 Hz, frame 0 is
    // 417 − 0 = 417 bytes and frame 1 is 835 − 417 = 418, so frame 1 carries padding.
    const auto size = static_cast<std::uint32_t>(
        (frames_ + 1) * perFrame / sampleRate_ - frames_ * perFrame / sampleRate_);
    const unsigned padding = size - FrameBytes(bitrateIndex_);
    const std::uint64_t reach = mpeg1_ ? 511 : 255; // main_data_begin's range
    // The data may start no earlier than where the data before it ended, and no further back than
    // main_data_begin can point.
    const std::uint64_t start = std::max(free_, nextSlot_ - std::min(nextSlot_, reach));

    unsigned index = bitrateIndex_;
    std::uint32_t bytes = size;
    // If the data would overrun this frame's slot, the frame takes the next bitrate up. Raised
    // frames get no padding bit.
    while (start + data.size() > nextSlot_ + (bytes - kHeaderSize - frame.sideSize)) {
        if (++index > kLastBitrateIndex)
            return false;
        bytes = FrameBytes(index);
    }
    const std::uint32_t slotSize = bytes - static_cast<std::uint32_t>(kHeaderSize) - frame.sideSize;
    if (index != bitrateIndex_)
        ++raised_;

    // The slot area grows to the end of this slot, zero-filled, so bytes no frame uses stay zero.
    slots_.resize(static_cast<std::size_t>(nextSlot_ + slotSize - slotsBase_), 0);
    std::copy(
        data.begin(), data.end(), slots_.begin() + static_cast<std::ptrdiff_t>(start - slotsBase_));
    free_ = start + data.size();

    Pending pending;
    pending.header =
        (frame.header & ~0xF200U) | index << 12 | (index == bitrateIndex_ ? padding : 0U) << 9;
    pending.side = frame.side;
    pending.sideSize = frame.sideSize;
    // back is the new main_data_begin. In MPEG-1 its 9 bits span the first byte and the top bit of
    // the second: 301 gives 150 and 1.
    const auto back = static_cast<unsigned>(nextSlot_ - start);
    if (mpeg1_) {
        pending.side[0] = static_cast<std::uint8_t>(back >> 1);
        pending.side[1] = static_cast<std::uint8_t>((pending.side[1] & 0x7F) | (back & 1) << 7);
    } else {
        pending.side[0] = static_cast<std::uint8_t>(back);
    }
    pending.slotStart = nextSlot_;
    pending.slotSize = slotSize;
    pending_.push_back(pending);
    nextSlot_ += slotSize;
    ++frames_;
    // Placing this data may complete earlier frames, so they are emitted now and out_ keeps stream
    // order.
    EmitComplete();
    return true;
}

void Mp3FramePacker::Emit(const Pending& frame)
{
    out_.push_back(static_cast<std::uint8_t>(frame.header >> 24));
    out_.push_back(static_cast<std::uint8_t>(frame.header >> 16));
    out_.push_back(static_cast<std::uint8_t>(frame.header >> 8));
    out_.push_back(static_cast<std::uint8_t>(frame.header));
    out_.insert(out_.end(), frame.side.begin(), frame.side.begin() + frame.sideSize);
    const auto from = slots_.begin() + static_cast<std::ptrdiff_t>(frame.slotStart - slotsBase_);
    out_.insert(out_.end(), from, from + frame.slotSize);
}

// A frame is complete once the data laid out has passed its slot: later
// frames' data only goes after that.
void Mp3FramePacker::EmitComplete()
{
    std::size_t done = 0;
    // Frames leave in order. The first one whose slot is not yet passed by free_ stops the run,
    // since data still to come may fall in its slot.
    while (done < pending_.size() && pending_[done].slotStart + pending_[done].slotSize <= free_)
        Emit(pending_[done++]);
    if (done == 0)
        return;
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(done));
    // Bytes before the oldest waiting slot can no longer change, so they are dropped and
    // slotsBase_ moves up to match.
    const std::uint64_t keepFrom = pending_.empty() ? nextSlot_ : pending_.front().slotStart;
    slots_.erase(
        slots_.begin(), slots_.begin() + static_cast<std::ptrdiff_t>(keepFrom - slotsBase_));
    slotsBase_ = keepFrom;
}

void Mp3FramePacker::Finish()
{
    // Without later data, the waiting slots are emitted as they stand, with their unused bytes
    // zero.
    for (const Pending& frame : pending_)
        Emit(frame);
    pending_.clear();
    slots_.clear();
    slotsBase_ = nextSlot_;
    free_ = nextSlot_;
}

std::vector<std::uint8_t> Mp3FramePacker::Take()
{
    // out_ is left empty, so each byte is handed over once.
    return std::exchange(out_, {});
}

} // namespace wavelory
