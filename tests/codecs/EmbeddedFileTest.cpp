/*
 * Checks how embedded files are sorted by their first bytes into movies, MP3 streams, convertible
 * PCM WAVE files and other WAVE files, and what sound each yields. Three functions read the same
 * bytes: ClassifyEmbedded picks the kind, UnconvertedWaveCoding says why a WAVE file is not
 * converted, and EmbeddedSoundOf gives the sound view only for MP3 and PCM WAVE. The fixtures
 * build layer III frames as a header followed by zeros, and WAVE files from chunks, so that each
 * case changes a single feature of a file that would otherwise be accepted.
 */
#include "core/codecs/EmbeddedFile.h"

#include "tests/support/LittleEndian.h"
#include "tests/support/Mp3Frames.h"
#include "tests/support/WaveFiles.h"

#include <gtest/gtest.h>
#include <string>

namespace wavelory {
namespace {

using test::Bytes;
using test::Joined;
using test::PcmWave;
using test::WaveChunk;
using test::WaveFields;

// A layer III frame: its header, then zeros to its length.
Bytes Frame(const Bytes& header, std::size_t length)
{
    // Copying the header and then resizing gives exactly `length` bytes, so a frame's end falls
    // where the next header should start when frames are joined.
    Bytes frame = header;
    frame.resize(length, 0);
    return frame;
}

// 417 is floor(144 × 128000 / 44100) for an unpadded MPEG-1 layer III frame at 128 kbit/s, so a
// second header placed right after it is found where the classifier looks for one.
const Bytes kStereo44k = Frame({0xFF, 0xFB, 0x90, 0x00}, 417); // MPEG-1, 128 kbit/s
const Bytes kJointStereo44k = Frame({0xFF, 0xFB, 0x90, 0x40}, 417);
const Bytes kMono44k = Frame({0xFF, 0xFB, 0x90, 0xC0}, 417);
// At 48 kHz the same bitrate gives 144 × 128000 / 48000 = 384 bytes.
const Bytes kStereo48k = Frame({0xFF, 0xFB, 0x94, 0x00}, 384);
// MPEG-2 layer III uses 72 rather than 144: floor(72 × 64000 / 22050) = 208.
const Bytes kMpeg2At22k = Frame({0xFF, 0xF3, 0x80, 0xC0}, 208); // 64 kbit/s, mono
// This is given a layer III length, but the cases below show that layer II frames are refused
// whatever follows them.
const Bytes kLayer2 = Frame({0xFF, 0xFD, 0x90, 0x00}, 417);

// Copies the characters only, with no terminator, so a signature such as "FWS" takes up exactly
// its own letters.
Bytes Text(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// The table shows the rules. A movie needs its three-letter signature and at least eight bytes in
// all. An MP3 needs two frames that agree in sample rate and channel count, or a frame header
// after an ID3v2 tag, with zero padding after the tag allowed. A WAVE file is PCM even when its
// data is cut short or empty.
TEST(EmbeddedFileTest, KindsAreToldByTheirStart)
{
    // Base for the cases that cut a file short, where the cut position is counted from its start
    // or its end.
    const Bytes pcm16 = PcmWave({}, Bytes(40, 1));
    struct Case {
        const char* name;
        Bytes data;
        EmbeddedKind kind;
        std::string coding = ""; // what keeps a WAVE file from being converted
    };
    const Case cases[] = {
        {"empty", {}, EmbeddedKind::Other},
        {"plain movie", Joined({Text("FWS"), {10, 21, 0, 0, 0}}), EmbeddedKind::Movie},
        {"zlib movie", Joined({Text("CWS"), {10, 0, 1, 0, 0}, Bytes(30, 0x78)}),
            EmbeddedKind::Movie},
        {"LZMA movie", Joined({Text("ZWS"), {13, 0, 1, 0, 0}}), EmbeddedKind::Movie},
        {"a movie header cut short", Joined({Text("FWS"), {10, 21, 0, 0}}), EmbeddedKind::Other},
        {"text", Text("<?xml version=\"1.0\"?><level/>"), EmbeddedKind::Other},

        {"ID3 tag and a frame", Joined({test::Id3v2Tag(Bytes(30, 'x')), kStereo44k}),
            EmbeddedKind::Mp3},
        {"ID3 tag with a footer", Joined({test::Id3v2Tag(Bytes(30, 'x'), true), kMono44k}),
            EmbeddedKind::Mp3},
        {"ID3 tag padded with zeros", Joined({test::Id3v2Tag({}), Bytes(100, 0), kMpeg2At22k}),
            EmbeddedKind::Mp3},
        {"ID3 tag and a frame header only", Joined({test::Id3v2Tag({}), {0xFF, 0xFB, 0x90, 0}}),
            EmbeddedKind::Mp3},
        {"ID3 tag and no frame", Joined({test::Id3v2Tag({}), Text("not a frame")}),
            EmbeddedKind::Other},
        {"ID3 tag and layer II", Joined({test::Id3v2Tag({}), kLayer2}), EmbeddedKind::Other},
        {"ID3 tag longer than the data",
            [] {
                // Dropping the final byte leaves the tag's declared size running past the end of
                // the data, so there is no room for a frame after it.
                Bytes tag = test::Id3v2Tag(Bytes(30, 'x'));
                tag.pop_back();
                return tag;
            }(),
            EmbeddedKind::Other},
        {"two frames", Joined({kStereo44k, kStereo44k}), EmbeddedKind::Mp3},
        // The stereo mode may change from frame to frame; the channel count
        // may not.
        {"two stereo frames of two modes", Joined({kStereo44k, kJointStereo44k}),
            EmbeddedKind::Mp3},
        {"MPEG-2 frames", Joined({kMpeg2At22k, kMpeg2At22k}), EmbeddedKind::Mp3},
        {"a frame and the next header", Joined({kStereo44k, {0xFF, 0xFB, 0x90, 0x00}}),
            EmbeddedKind::Mp3},
        {"a lone frame", kStereo44k, EmbeddedKind::Other},
        {"frames of two rates", Joined({kStereo44k, kStereo48k}), EmbeddedKind::Other},
        {"stereo then mono", Joined({kStereo44k, kMono44k}), EmbeddedKind::Other},
        {"a sync pair and junk", Joined({{0xFF, 0xFB}, Bytes(600, 0x41)}), EmbeddedKind::Other},
        {"a bare sync pair", {0xFF, 0xFB}, EmbeddedKind::Other},
        {"layer II frames", Joined({kLayer2, kLayer2}), EmbeddedKind::Other},
        {"free format", Joined({{0xFF, 0xFB, 0x00, 0x00}, Bytes(400, 0), {0xFF, 0xFB, 0, 0}}),
            EmbeddedKind::Other},

        {"16-bit stereo PCM", pcm16, EmbeddedKind::WavPcm},
        {"8-bit mono PCM", PcmWave({.channels = 1, .sampleRate = 8000, .bitsPerSample = 8}, {1}),
            EmbeddedKind::WavPcm},
        {"extensible PCM", PcmWave({.sampleRate = 48000, .subformat = 1}, Bytes(8, 0)),
            EmbeddedKind::WavPcm},
        {"192 kHz", PcmWave({.sampleRate = 192000}, Bytes(8, 0)), EmbeddedKind::WavPcm},
        {"chunks before the format, one odd",
            test::WaveFile({WaveChunk("LIST", Bytes(7, 'i')), WaveChunk("fact", {0, 0, 0, 0}),
                test::WaveFormatChunk({}), WaveChunk("data", Bytes(8, 0))}),
            EmbeddedKind::WavPcm},
        {"data before the format",
            test::WaveFile({WaveChunk("data", Bytes(8, 0)), test::WaveFormatChunk({})}),
            EmbeddedKind::WavPcm},
        {"the data cut short", Bytes(pcm16.begin(), pcm16.end() - 9), EmbeddedKind::WavPcm},
        {"no samples", PcmWave({}, {}), EmbeddedKind::WavPcm},

        {"IEEE float", PcmWave({.tag = 3, .bitsPerSample = 32}, Bytes(8, 0)),
            EmbeddedKind::WavOther, "IEEE float"},
        {"extensible float",
            PcmWave({.bitsPerSample = 32, .subformat = std::uint16_t{3}}, Bytes(8, 0)),
            EmbeddedKind::WavOther, "IEEE float"},
        {"MS ADPCM", PcmWave({.tag = 2, .bitsPerSample = 4, .blockAlign = 1024}, Bytes(8, 0)),
            EmbeddedKind::WavOther, "format 0x2"},
        {"MP3 in WAVE", PcmWave({.tag = 0x55, .bitsPerSample = 0, .blockAlign = 1}, kStereo44k),
            EmbeddedKind::WavOther, "format 0x55"},
        {"\u00B5-law", PcmWave({.tag = 7, .channels = 1, .bitsPerSample = 8}, Bytes(8, 0)),
            EmbeddedKind::WavOther, "\u00B5-law"},
        {"24-bit", PcmWave({.bitsPerSample = 24}, Bytes(12, 0)), EmbeddedKind::WavOther, "24-bit"},
        {"6 channels", PcmWave({.channels = 6}, Bytes(12, 0)), EmbeddedKind::WavOther,
            "6 channels"},
        {"extensible 5.1 in 24 bits",
            PcmWave({.channels = 6, .bitsPerSample = 24, .subformat = 1}, Bytes(18, 0)),
            EmbeddedKind::WavOther, "6 channels, 24-bit"},
        {"an unknown subformat",
            [] {
                // The offset adds up to the GUID's last byte: 12 bytes of RIFF header, then the
                // 8-byte format chunk header, then 24 bytes of extensible format fields before the
                // 16-byte subformat GUID, whose last byte has index 15.
                Bytes file = PcmWave({.subformat = 1}, Bytes(8, 0));
                file[12 + 8 + 24 + 15] ^= 1; // the GUID's last byte
                return file;
            }(),
            EmbeddedKind::WavOther, "an unknown extensible format"},
        {"no rate", PcmWave({.sampleRate = 0}, Bytes(8, 0)), EmbeddedKind::WavOther, "0 Hz"},
        {"too high a rate", PcmWave({.sampleRate = 384000}, Bytes(8, 0)), EmbeddedKind::WavOther,
            "384000 Hz"},
        {"padded frames", PcmWave({.blockAlign = 8}, Bytes(16, 0)), EmbeddedKind::WavOther,
            "block align 8"},
        {"no data chunk", test::WaveFile({test::WaveFormatChunk({})}), EmbeddedKind::WavOther,
            "no data chunk"},
        {"the header alone", test::WaveFile({}), EmbeddedKind::WavOther,
            "no format chunk, no data chunk"},
        {"the format cut short", Bytes(pcm16.begin(), pcm16.begin() + 12 + 8 + 15),
            EmbeddedKind::WavOther, "no format chunk, no data chunk"},
        {"a chunk past the end before the format",
            test::WaveFile({{'J', 'U', 'N', 'K', 0xFF, 0xFF, 0, 0}, test::WaveFormatChunk({}),
                WaveChunk("data", Bytes(8, 0))}),
            EmbeddedKind::WavOther, "no format chunk, no data chunk"},
        {"RIFF and its size", Joined({Text("RIFF"), {4, 0, 0, 0}}), EmbeddedKind::Other},
        {"RIFF of another kind", Joined({Text("RIFF"), {4, 0, 0, 0}, Text("AVI ")}),
            EmbeddedKind::Other},
    };
    // Checks all three functions on every case, so kind, reason and sound can never disagree: the
    // coding string is empty unless the kind is WavOther, and it joins its reasons with ", ".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ClassifyEmbedded(c.data), c.kind);
        EXPECT_EQ(UnconvertedWaveCoding(c.data), c.coding);
        // Only the two kinds that can be fed as sound may give a value. Movies, other WAVE codings
        // and unknown data give none.
        const bool sound = c.kind == EmbeddedKind::Mp3 || c.kind == EmbeddedKind::WavPcm;
        EXPECT_EQ(EmbeddedSoundOf(c.data).has_value(), sound);
    }
}

// For MP3 the whole input, including any ID3v2 tag, is handed on unchanged. The rate and channel
// count come from the first frame.
TEST(EmbeddedFileTest, AnMp3IsFedWholeAtItsFirstFramesRate)
{
    struct Case {
        const char* name;
        Bytes data;
        std::uint32_t rate;
        std::uint16_t channels;
        std::string coding;
        FlashSoundFormat format;
    };
    // Going by these cases, the second format field is 3 at 44100 Hz, 2 at 22050 Hz and 0 at 48000
    // Hz. The exact rate is kept separately and read back through SampleRate().
    const Case cases[] = {
        {"MPEG-1 after a tag", Joined({test::Id3v2Tag(Bytes(30, 'x')), kStereo44k, kStereo44k}),
            44100, 2, "MPEG-1 layer III", {kFlashCodecMp3, 3, true, true}},
        {"MPEG-1 at 48 kHz", Joined({kStereo48k, kStereo48k}), 48000, 2, "MPEG-1 layer III",
            {kFlashCodecMp3, 0, true, true}},
        {"MPEG-2", Joined({kMpeg2At22k, kMpeg2At22k}), 22050, 1, "MPEG-2 layer III",
            {kFlashCodecMp3, 2, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<EmbeddedSound> sound = EmbeddedSoundOf(c.data);
        ASSERT_TRUE(sound);
        // The pointer comparisons show that the sound refers to the caller's bytes without copying
        // them, so those bytes must outlive it.
        EXPECT_EQ(sound->data.data(), c.data.data());
        EXPECT_EQ(sound->data.size(), c.data.size());
        EXPECT_EQ(sound->Packet().data.data(), c.data.data());
        EXPECT_EQ(sound->description.format, c.format);
        EXPECT_EQ(sound->description.origin, SoundOrigin::Embedded);
        EXPECT_EQ(sound->description.SampleRate(), c.rate);
        EXPECT_EQ(sound->sampleRate, c.rate);
        EXPECT_EQ(sound->channels, c.channels);
        EXPECT_EQ(sound->bits, 16);
        // The sample count is left at zero for MP3, unlike WAVE, where it counts whole frames.
        EXPECT_FALSE(sound->samples);
        EXPECT_EQ(sound->codingName, c.coding);
    }
}

TEST(EmbeddedFileTest, AWaveFileIsFedItsWholeFrames)
{
    // 41 bytes make 10 whole frames of 4 bytes in 16-bit stereo, with one byte left over. That odd
    // byte also makes the data chunk odd-sized.
    const Bytes samples = test::Pattern(41, 3);
    const Bytes pcm = PcmWave({.sampleRate = 48000}, samples);
    struct Case {
        const char* name;
        Bytes data;
        std::size_t samplesAt; // in the data
        std::uint32_t frames;
        std::uint32_t rate;
        std::uint16_t channels;
        std::uint16_t bits;
        std::string coding;
        FlashSoundFormat format;
    };
    // 44 = 12 (RIFF header) + 24 (format chunk with a 16-byte body) + 8 (data chunk header). In
    // the third case, 12 + 12 + 48 + 8 counts the RIFF header, a 3-byte LIST chunk padded to 12,
    // an extensible format chunk of 48, and the data header. In the 8-bit mono case every one of
    // the 41 bytes is a frame.
    const Case cases[] = {
        // The odd byte after the last frame is left out.
        {"16-bit stereo", pcm, 44, 10, 48000, 2, 16, "16-bit PCM",
            {kFlashCodecUncompressedLittleEndian, 0, true, true}},
        {"cut inside a frame", Bytes(pcm.begin(), pcm.end() - 8), 44, 8, 48000, 2, 16, "16-bit PCM",
            {kFlashCodecUncompressedLittleEndian, 0, true, true}},
        {"8-bit mono after a chunk",
            test::WaveFile({WaveChunk("LIST", {1, 2, 3}),
                test::WaveFormatChunk(
                    {.channels = 1, .sampleRate = 8000, .bitsPerSample = 8, .subformat = 1}),
                WaveChunk("data", samples)}),
            12 + 12 + 48 + 8, 41, 8000, 1, 8, "8-bit PCM",
            {kFlashCodecUncompressedLittleEndian, 0, false, false}},
        {"at a rate of the format byte's", PcmWave({.sampleRate = 22050}, samples), 44, 10, 22050,
            2, 16, "16-bit PCM", {kFlashCodecUncompressedLittleEndian, 2, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<EmbeddedSound> sound = EmbeddedSoundOf(c.data);
        ASSERT_TRUE(sound);
        // The sound starts at the first sample and covers whole frames only. For example, 10 × 2 ×
        // 16 / 8 = 40 of the 41 bytes. A file cut inside a frame loses that partial frame as well.
        EXPECT_EQ(sound->data.data(), c.data.data() + c.samplesAt);
        EXPECT_EQ(sound->data.size(), c.frames * c.channels * c.bits / 8u);
        EXPECT_EQ(sound->samples, c.frames);
        EXPECT_EQ(sound->description.format, c.format);
        EXPECT_EQ(sound->description.origin, SoundOrigin::Embedded);
        EXPECT_EQ(sound->description.SampleRate(), c.rate);
        EXPECT_EQ(sound->sampleRate, c.rate);
        EXPECT_EQ(sound->channels, c.channels);
        EXPECT_EQ(sound->bits, c.bits);
        EXPECT_EQ(sound->codingName, c.coding);
    }
}

} // namespace
} // namespace wavelory
