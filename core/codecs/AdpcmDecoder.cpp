#include "core/codecs/AdpcmDecoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace wavelory {
namespace {

constexpr unsigned kCodeSizeBits = 2;
constexpr unsigned kIndexBits = 6;
constexpr int kMaxIndex = 88;

constexpr std::array<std::int32_t, kMaxIndex + 1> kStepSizes = {7, 8, 9, 10, 11, 12, 13, 14, 16, 17,
    19, 21, 23, 25, 28, 31, 34, 37, 41, 45, 50, 55, 60, 66, 73, 80, 88, 97, 107, 118, 130, 143, 157,
    173, 190, 209, 230, 253, 279, 307, 337, 371, 408, 449, 494, 544, 598, 658, 724, 796, 876, 963,
    1060, 1166, 1282, 1411, 1552, 1707, 1878, 2066, 2272, 2499, 2749, 3024, 3327, 3660, 4026, 4428,
    4871, 5358, 5894, 6484, 7132, 7845, 8630, 9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500,
    20350, 22385, 24623, 27086, 29794, 32767};

// Step index changes for each code size, indexed by the code without its
// sign bit.
constexpr std::array<int, 2> kIndexAdjust2 = {-1, 2};
constexpr std::array<int, 4> kIndexAdjust3 = {-1, -1, 2, 4};
constexpr std::array<int, 8> kIndexAdjust4 = {-1, -1, -1, -1, 2, 4, 6, 8};
constexpr std::array<int, 16> kIndexAdjust5 = {
    -1, -1, -1, -1, -1, -1, -1, -1, 1, 2, 4, 6, 8, 10, 13, 16};

constexpr int IndexAdjust(unsigned codeBits, unsigned magnitude)
{
    switch (codeBits) {
    case 2:
        return kIndexAdjust2[magnitude];
    case 3:
        return kIndexAdjust3[magnitude];
    case 4:
        return kIndexAdjust4[magnitude];
    default:
        return kIndexAdjust5[magnitude];
    }
}

// The tables of code sizes 2 to 5 back to back: 89 rows of 4, 8, 16 and 32.
constexpr std::size_t TableOffset(unsigned codeBits)
{
    return (kMaxIndex + 1) * ((std::size_t{1} << codeBits) - 4);
}

// The signed predictor change of every (step index, code) pair, worked out
// ahead. A channel's step index is kept premultiplied by the codes per
// index (its row), so the change is one load at row + code.
constexpr std::array<std::int32_t, TableOffset(6)> BuildDeltaTables()
{
    std::array<std::int32_t, TableOffset(6)> tables{};
    for (unsigned codeBits = 2; codeBits <= 5; ++codeBits) {
        const unsigned codes = 1u << codeBits;
        const unsigned signBit = 1u << (codeBits - 1);
        for (int index = 0; index <= kMaxIndex; ++index) {
            for (unsigned code = 0; code < codes; ++code) {
                std::int32_t step = kStepSizes[static_cast<std::size_t>(index)];
                std::int32_t delta = 0;
                for (unsigned mask = signBit >> 1; mask != 0; mask >>= 1) {
                    if (code & mask)
                        delta += step;
                    step >>= 1;
                }
                delta += step;
                tables[TableOffset(codeBits) + static_cast<std::size_t>(index) * codes + code] =
                    code & signBit ? -delta : delta;
            }
        }
    }
    return tables;
}

// The row change of every code: the step index change times the codes per
// index. It depends on the code alone, so the next row is an add and a
// clamp away rather than waiting on a table load.
constexpr std::array<std::int32_t, 4 + 8 + 16 + 32> BuildRowAdjusts()
{
    std::array<std::int32_t, 4 + 8 + 16 + 32> adjusts{};
    for (unsigned codeBits = 2; codeBits <= 5; ++codeBits) {
        const unsigned codes = 1u << codeBits;
        const unsigned signBit = 1u << (codeBits - 1);
        for (unsigned code = 0; code < codes; ++code)
            adjusts[codes - 4 + code] =
                IndexAdjust(codeBits, code & ~signBit) * static_cast<std::int32_t>(codes);
    }
    return adjusts;
}

constexpr std::array<std::int32_t, TableOffset(6)> kDeltaTables = BuildDeltaTables();
constexpr std::array<std::int32_t, 4 + 8 + 16 + 32> kRowAdjusts = BuildRowAdjusts();

template <bool SixteenBit> std::uint8_t* Store(std::uint8_t* out, std::int32_t sample)
{
    if constexpr (!SixteenBit) {
        *out = static_cast<std::uint8_t>(sample);
        return out + 1;
    } else if constexpr (std::endian::native == std::endian::little) {
        const auto value = static_cast<std::uint16_t>(sample);
        std::memcpy(out, &value, sizeof value);
        return out + 2;
    } else {
        out[0] = static_cast<std::uint8_t>(sample);
        out[1] = static_cast<std::uint8_t>(sample >> 8);
        return out + 2;
    }
}

// One channel's state while a batch decodes: named locals rather than an
// array indexed by channel, so that it stays in registers.
struct ChannelState {
    std::int32_t predictor;
    std::int32_t row;
};

template <unsigned CodeBits, bool SixteenBit>
std::uint8_t* DecodeHeader(BitSource& source, ChannelState& channel, std::uint8_t* out)
{
    channel.predictor = SixteenBit ? static_cast<std::int16_t>(source.ReadBits(16))
                                   : static_cast<std::int32_t>(source.ReadBits(8));
    // Header indices reach 63, still inside the table's 89 rows.
    channel.row = static_cast<std::int32_t>(source.ReadBits(kIndexBits) << CodeBits);
    return Store<SixteenBit>(out, channel.predictor);
}

template <unsigned CodeBits, bool SixteenBit>
[[gnu::always_inline]] inline std::uint8_t* DecodeCode(
    ChannelState& channel, std::uint32_t code, std::uint8_t* out)
{
    constexpr std::int32_t kLow = SixteenBit ? -32768 : 0;
    constexpr std::int32_t kHigh = SixteenBit ? 32767 : 255;
    constexpr std::int32_t kLastRow = kMaxIndex << CodeBits;
    const std::int32_t delta = kDeltaTables[TableOffset(CodeBits) + channel.row + code];
    // Both clamps are branches rather than selects: encoded sound seldom
    // reaches them, and selects would lengthen the chain from one code to
    // the next, halving the speed. Random data, which hits them all the
    // time, decodes a few times slower instead.
    std::int32_t row = channel.row + kRowAdjusts[(1u << CodeBits) - 4 + code];
    if (static_cast<std::uint32_t>(row) > kLastRow) [[unlikely]]
        row = row < 0 ? 0 : kLastRow;
    channel.row = row;
    std::int32_t sample = channel.predictor + delta;
    if (static_cast<std::uint32_t>(sample - kLow) > kHigh - kLow) [[unlikely]]
        sample = sample < kLow ? kLow : kHigh;
    channel.predictor = sample;
    return Store<SixteenBit>(out, sample);
}

} // namespace

AdpcmDecoder::AdpcmDecoder(BitSource& source, bool stereo, bool sixteenBit)
    : source_(source)
    , channels_(stereo ? 2 : 1)
    , sixteenBit_(sixteenBit)
    , headerBits_(channels_ * ((sixteenBit ? 16 : 8) + kIndexBits))
{
}

std::uint64_t AdpcmDecoder::NextFrameBits() const
{
    return framesDecoded_ % kFramesPerPacket == 0 ? headerBits_ : channels_ * codeBits_;
}

AdpcmDecoder::Fit AdpcmDecoder::FitFrames(std::uint64_t limitBits, std::size_t cap) const
{
    const std::uint64_t codeFrameBits = channels_ * codeBits_;
    Fit fit{0, 0};
    std::uint64_t inPacket = framesDecoded_ % kFramesPerPacket;
    while (fit.frames < cap) {
        if (inPacket == 0) {
            if (limitBits - fit.bits < headerBits_)
                break;
            fit.bits += headerBits_;
            ++fit.frames;
            inPacket = 1;
            continue;
        }
        const std::uint64_t packetLeft = kFramesPerPacket - inPacket;
        const std::uint64_t run = std::min({packetLeft,
            static_cast<std::uint64_t>(cap - fit.frames), (limitBits - fit.bits) / codeFrameBits});
        fit.frames += static_cast<std::size_t>(run);
        fit.bits += run * codeFrameBits;
        if (run < packetLeft)
            break;
        inPacket = 0;
    }
    return fit;
}

void AdpcmDecoder::ReadCodeSize()
{
    static constexpr BatchFn kBatches[4][4] = {
        {&AdpcmDecoder::DecodeBatch<2, 1, false>, &AdpcmDecoder::DecodeBatch<2, 1, true>,
            &AdpcmDecoder::DecodeBatch<2, 2, false>, &AdpcmDecoder::DecodeBatch<2, 2, true>},
        {&AdpcmDecoder::DecodeBatch<3, 1, false>, &AdpcmDecoder::DecodeBatch<3, 1, true>,
            &AdpcmDecoder::DecodeBatch<3, 2, false>, &AdpcmDecoder::DecodeBatch<3, 2, true>},
        {&AdpcmDecoder::DecodeBatch<4, 1, false>, &AdpcmDecoder::DecodeBatch<4, 1, true>,
            &AdpcmDecoder::DecodeBatch<4, 2, false>, &AdpcmDecoder::DecodeBatch<4, 2, true>},
        {&AdpcmDecoder::DecodeBatch<5, 1, false>, &AdpcmDecoder::DecodeBatch<5, 1, true>,
            &AdpcmDecoder::DecodeBatch<5, 2, false>, &AdpcmDecoder::DecodeBatch<5, 2, true>},
    };
    const std::uint32_t field = source_.ReadBits(kCodeSizeBits) & 3u;
    codeBits_ = field + 2;
    batch_ = kBatches[field][(channels_ - 1) * 2 + (sixteenBit_ ? 1 : 0)];
}

std::size_t AdpcmDecoder::DecodeFrames(std::size_t maxFrames, std::uint8_t* out)
{
    if (maxFrames == 0 || out == nullptr)
        return 0;
    if (codeBits_ == 0) {
        // The first frame is a header, whose size does not depend on the code
        // size; when even that cannot fit, the source is left untouched.
        if (source_.BitsRemaining() < kCodeSizeBits + headerBits_) {
            finished_ = true;
            return 0;
        }
        ReadCodeSize();
    }
    const std::uint64_t remaining = source_.BitsRemaining();
    const Fit fit = FitFrames(remaining, maxFrames);
    if (fit.frames > 0)
        (this->*batch_)(fit.frames, out);
    finished_ = fit.frames < maxFrames || remaining - fit.bits < NextFrameBits();
    return fit.frames * BytesPerFrame();
}

std::size_t AdpcmDecoder::DecodeUntilEnd(std::size_t maxFrames, std::uint8_t* out)
{
    if (maxFrames == 0 || out == nullptr)
        return 0;
    if (codeBits_ == 0)
        ReadCodeSize();
    if (source_.AtEndOfData()) {
        finished_ = true;
        return 0;
    }
    // The next byte to load has reached the end exactly when fewer than 8
    // bits remain, so one BitsRemaining call finds the stopping frame instead
    // of an end test per frame: every frame that starts with 8 or more bits
    // left is decoded, the last one possibly running past the end.
    const std::uint64_t remaining = source_.BitsRemaining();
    Fit fit = FitFrames(remaining >= 8 ? remaining - 8 : 0, maxFrames);
    if (fit.frames < maxFrames)
        ++fit.frames;
    (this->*batch_)(fit.frames, out);
    finished_ = source_.AtEndOfData();
    return fit.frames * BytesPerFrame();
}

template <unsigned CodeBits, unsigned Channels, bool SixteenBit>
void AdpcmDecoder::DecodeBatch(std::size_t frames, std::uint8_t* out)
{
    constexpr std::uint32_t kCodeMask = (1u << CodeBits) - 1;
    constexpr unsigned kFrameBits = Channels * CodeBits;
    constexpr unsigned kWordFrames = 32 / kFrameBits;
    BitSource& source = source_;
    ChannelState left{predictor_[0], row_[0]};
    ChannelState right{predictor_[1], row_[1]};
    // Decodes the frame in the low bits of `codes`, left's code first.
    const auto decodeFrame = [&](std::uint32_t codes, std::uint8_t* to) {
        if constexpr (Channels == 2) {
            to = DecodeCode<CodeBits, SixteenBit>(left, codes >> CodeBits & kCodeMask, to);
            return DecodeCode<CodeBits, SixteenBit>(right, codes & kCodeMask, to);
        } else {
            return DecodeCode<CodeBits, SixteenBit>(left, codes & kCodeMask, to);
        }
    };
    std::uint64_t frame = framesDecoded_;
    while (frames > 0) {
        const std::uint64_t inPacket = frame % kFramesPerPacket;
        if (inPacket == 0) {
            out = DecodeHeader<CodeBits, SixteenBit>(source, left, out);
            if constexpr (Channels == 2)
                out = DecodeHeader<CodeBits, SixteenBit>(source, right, out);
            ++frame;
            --frames;
            continue;
        }
        const std::size_t run =
            static_cast<std::size_t>(std::min<std::uint64_t>(frames, kFramesPerPacket - inPacket));
        // Whole 32-bit words of codes first, each read at once and split
        // with fixed shifts, then the frames left over one by one.
        std::size_t i = 0;
        for (; i + kWordFrames <= run; i += kWordFrames) {
            const std::uint32_t word = source.ReadBits(kWordFrames * kFrameBits);
#pragma GCC unroll 16
            for (unsigned k = 0; k < kWordFrames; ++k)
                out = decodeFrame(word >> (kWordFrames - 1 - k) * kFrameBits, out);
        }
        for (; i < run; ++i)
            out = decodeFrame(source.ReadBits(kFrameBits), out);
        frame += run;
        frames -= run;
    }
    predictor_[0] = left.predictor;
    row_[0] = left.row;
    predictor_[1] = right.predictor;
    row_[1] = right.row;
    framesDecoded_ = frame;
}

std::size_t DecodeAdpcm(
    BitSource& source, bool stereo, bool sixteenBit, std::size_t frameCount, std::uint8_t* out)
{
    AdpcmDecoder decoder(source, stereo, sixteenBit);
    return decoder.DecodeFrames(frameCount, out);
}

std::size_t DecodeAdpcmUntilEnd(
    BitSource& source, bool stereo, bool sixteenBit, std::size_t maxFrames, std::uint8_t* out)
{
    AdpcmDecoder decoder(source, stereo, sixteenBit);
    return decoder.DecodeUntilEnd(maxFrames, out);
}

} // namespace wavelory
