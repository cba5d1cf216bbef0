/*
 * Checks that ReadMp3Parameters reports the sample rate, channel count and a third value (16 in
 * every case) of the first MPEG audio frame a file confirms, or nothing when no frame qualifies.
 * Id3Tag wraps bytes in an ID3v2.4 tag, Synthetic repeats a header padded to a frame length,
 * FirstFrames cuts an encoded file after its first frames, and Lame encodes a short two-tone
 * signal. The table test writes each case to the same temporary file, then reads it back. The
 * cases cover tags to skip, junk ahead of the frames, lone headers with nothing to confirm them,
 * and files with no frame at all.
 */
#include "core/merge/Mp3Parameters.h"

#include "tests/support/AudioFixtures.h"
#include "tests/support/Mp3Frames.h"
#include "tests/support/TempFolder.h"

#include <cstddef>
#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace wavelory {
namespace {

using test::ReadWholeFile;
using test::TempFolder;

// `a` is taken by value and returned, so a chain such as x + y + z builds a fresh vector at each
// step and leaves every named operand unchanged.
std::vector<std::uint8_t> operator+(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// An ID3v2 tag around `body`; version 4 tags may carry a footer.
std::vector<std::uint8_t> Id3Tag(const std::vector<std::uint8_t>& body, bool footer = false)
{
    const auto size = static_cast<std::uint32_t>(body.size());
    // The size is split into four 7-bit groups, high to low, so no size byte has its top bit set.
    // For example, a 300-byte body gives 0, 0, 2, 44 (2 * 128 + 44 = 300).
    const std::vector<std::uint8_t> sizeBytes = {static_cast<std::uint8_t>((size >> 21) & 0x7F),
        static_cast<std::uint8_t>((size >> 14) & 0x7F),
        static_cast<std::uint8_t>((size >> 7) & 0x7F), static_cast<std::uint8_t>(size & 0x7F)};
    // Flag 0x10 marks a footer, and the footer repeats the same flags, so header and footer agree.
    const std::uint8_t flags = footer ? 0x10 : 0;
    // The header is "ID3", version 4, revision 0, the flags and the size. The size counts only the
    // body, not the 10-byte header or the footer.
    std::vector<std::uint8_t> tag =
        std::vector<std::uint8_t>{'I', 'D', '3', 4, 0, flags} + sizeBytes + body;
    if (footer)
        tag = tag + std::vector<std::uint8_t>{'3', 'D', 'I', 4, 0, flags} + sizeBytes;
    return tag;
}

// `count` frames of `length` bytes, each `header` then zeros.
std::vector<std::uint8_t> Synthetic(
    const std::vector<std::uint8_t>& header, std::size_t length, int count)
{
    std::vector<std::uint8_t> frame = header;
    // The header is padded with zeros up to `length`. A header longer than `length` would be cut
    // short instead.
    frame.resize(length, 0);
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < count; ++i)
        bytes = bytes + frame;
    return bytes;
}

// MPEG 1 layer III frames at 48000 Hz, 128 kbit/s: what a scan that does
// not skip a tag holding them would find.
std::vector<std::uint8_t> FramesAt48000()
{
    return Synthetic({0xFF, 0xFB, 0x94, 0x64}, 384, 2);
}

// The first `count` frames of an encoder's output, cut where the frame
// walker of the tests says they end.
std::vector<std::uint8_t> FirstFrames(const std::vector<std::uint8_t>& bytes, int count)
{
    // `end` moves forward by each parsed header's length, so it always sits at the next frame's
    // header.
    std::size_t end = 0;
    for (int i = 0; i < count; ++i) {
        const std::optional<test::Mp3FrameHeader> header = test::ParseMp3FrameHeader(bytes, end);
        // If any of the first `count` headers fails to parse, the result is empty, so the case
        // using it fails on a mismatch rather than on wrong bytes.
        if (!header)
            return {};
        end += header->length;
    }
    return std::vector<std::uint8_t>(
        bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(end));
}

std::vector<std::uint8_t> Lame(const TempFolder& folder, int channels, int rate, int kbps)
{
    const std::string path = folder / "lame.mp3";
    // Every call writes the same lame.mp3 and reads it back at once, so each result is a separate
    // copy. An encoder failure gives an empty vector, which the test checks for.
    if (!test::WriteMp3(path,
            test::Sines(static_cast<std::size_t>(rate) / 4, channels, rate, {440, 660}), channels,
            rate, kbps))
        return {};
    return ReadWholeFile(path);
}

TEST(Mp3ParametersTest, FirstFrameOfTheFile)
{
    TempFolder folder;
    const std::vector<std::uint8_t> stereo44 = Lame(folder, 2, 44100, 128);
    const std::vector<std::uint8_t> mono22 = Lame(folder, 1, 22050, 64);
    const std::vector<std::uint8_t> mono8 = Lame(folder, 1, 8000, 16);
    ASSERT_FALSE(stereo44.empty() || mono22.empty() || mono8.empty());
    // The 8000 Hz file must really start with an MPEG 2.5 header, or that case would test the
    // wrong branch.
    const std::optional<test::Mp3FrameHeader> first8 = test::ParseMp3FrameHeader(mono8, 0);
    ASSERT_TRUE(first8);
    ASSERT_EQ(first8->version, 25);

    // A header valid on its own (MPEG 1 layer III, 44100 Hz, 417 bytes long)
    // that no frame follows.
    const std::vector<std::uint8_t> lone = {0xFF, 0xFB, 0x90, 0x64};
    const std::vector<std::uint8_t> other = {0xFF, 0xFB, 0x94, 0x64}; // 48000 Hz
    const std::vector<std::uint8_t> zeros(2000, 0);
    // The footer-flagged tag declares a size that covers the 48000 Hz frames and the whole stereo
    // file. Halving the bytes leaves a tag that runs past the end, and the expected result is
    // nothing rather than the frames inside it.
    std::vector<std::uint8_t> cutTag = Id3Tag(FramesAt48000() + stereo44, true);
    cutTag.resize(cutTag.size() / 2);
    // A size byte with its top bit set: not an ID3v2 header at all.
    std::vector<std::uint8_t> notSyncsafe = Id3Tag(FramesAt48000());
    // Setting the top bit of the last size byte breaks the syncsafe rule. The scan then takes the
    // tag's body as audio and reports the 48000 Hz frames inside it, as the case below expects.
    notSyncsafe[9] |= 0x80;
    // Bytes i * 37 + 11, wrapped to 8 bits, give 5000 bytes that the test expects to hold no frame
    // the reader accepts.
    std::vector<std::uint8_t> garbage(5000);
    for (std::size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<std::uint8_t>(i * 37 + 11);

    const Mp3Parameters s44{44100, 2, 16};
    const Mp3Parameters m22{22050, 1, 16};
    const Mp3Parameters m8{8000, 1, 16};
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::optional<Mp3Parameters> expected;
    };
    // In the last case, `lone` is 4 bytes followed by 413 zeros, 417 bytes in all. The next header
    // therefore sits exactly where the first one's length points, but its rate differs, so the
    // first is not confirmed.
    const std::vector<Case> cases = {
        {"44100 stereo", stereo44, s44},
        {"22050 mono", mono22, m22},
        {"8000 mono, MPEG 2.5", mono8, m8},
        {"after a tag holding frames of another rate", Id3Tag(FramesAt48000()) + stereo44, s44},
        {"after a tag with a footer", Id3Tag({1, 2, 3}, true) + mono22, m22},
        {"after two tags", Id3Tag({}) + Id3Tag(FramesAt48000()) + mono8, m8},
        {"after what is no tag, its size not syncsafe", notSyncsafe + stereo44,
            Mp3Parameters{48000, 2, 16}},
        {"after junk and a lone header", std::vector<std::uint8_t>(300, 0) + lone + zeros + mono22,
            m22},
        // The following frame, where the frame length says, confirms each.
        {"two MPEG 1 layer III frames, then junk", FirstFrames(stereo44, 2) + zeros, s44},
        {"two MPEG 2 layer III frames, then junk", FirstFrames(mono22, 2) + zeros, m22},
        {"two MPEG 2.5 layer III frames, then junk", FirstFrames(mono8, 2) + zeros, m8},
        {"two layer II frames, then junk", Synthetic({0xFF, 0xFD, 0x80, 0x04}, 417, 2) + zeros,
            s44},
        {"two layer I frames, then junk", Synthetic({0xFF, 0xFF, 0x40, 0xC4}, 136, 2) + zeros,
            Mp3Parameters{44100, 1, 16}},
        {"a single frame ending the file", FirstFrames(stereo44, 1), s44},
        {"garbage", garbage, std::nullopt},
        {"empty", {}, std::nullopt},
        {"a tag and nothing else", Id3Tag({1, 2, 3}), std::nullopt},
        {"a tag longer than the file", cutTag, std::nullopt},
        {"a truncated header", {0xFF, 0xFB, 0x90}, std::nullopt},
        {"a lone header in junk", zeros + lone + zeros, std::nullopt},
        {"a header followed by one of another rate",
            lone + std::vector<std::uint8_t>(413, 0) + other + zeros, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case overwrites case.mp3, so no earlier case's bytes leak into a later one.
        EXPECT_EQ(ReadMp3Parameters(folder.WriteFile("case.mp3", c.bytes)), c.expected);
    }
    // A path that does not exist yields no parameters rather than an error.
    EXPECT_EQ(ReadMp3Parameters(folder / "missing.mp3"), std::nullopt);
}

} // namespace
} // namespace wavelory
