// Files made to break the program, taken the way a user's folder is: added,
// probed and converted. Each ends quickly (ctest's timeout catches a hang),
// ends as a failure or a success of its own, and leaves no stray file.
#include "app/BatchConverter.h"
#include "app/SourceIntake.h"
#include "tests/app/FakeWindow.h"
#include "tests/support/AdtsBuilder.h"
#include "tests/support/FlvBuilder.h"
#include "tests/support/LnkBuilder.h"
#include "tests/support/SwfBuilder.h"
#include "tests/support/TempFolder.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace wavelory {
namespace {

using test::Bytes;
using test::FlvBuilder;
using test::SwfTimeline;

Bytes WithDeclaredLength(Bytes file, std::uint32_t length)
{
    for (int i = 0; i < 4; ++i)
        file[4 + i] = static_cast<std::uint8_t>(length >> (8 * i));
    return file;
}

// A movie of twenty sounds, compressed by zlib or by LZMA, whose compressed
// stream stops halfway.
Bytes CutCompressedMovie(bool lzma)
{
    SwfTimeline tags;
    tags.Tag(9, {1, 2, 3});
    for (std::uint16_t id = 1; id <= 20; ++id)
        tags.DefineSound(id, {3, 1, true, false}, 500, Bytes(1000, static_cast<std::uint8_t>(id)));
    tags.ShowFrame().End();
    Bytes movie = lzma ? test::BuildZws(tags) : test::BuildSwf(tags, {.compressed = true});
    movie.resize(movie.size() / 2);
    return movie;
}

// A tag header: code 1023, long form, length 0xFFFFFFFF, then a few bytes.
Bytes EndlessTag()
{
    return test::BuildSwf(
        SwfTimeline().Tag(9, {1, 2, 3}).Raw({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3}));
}

// DefineSound bodies of 0 to 6 bytes, each shorter than the fixed fields.
Bytes ShortDefineSounds()
{
    SwfTimeline tags;
    tags.Tag(9, {1, 2, 3});
    const Bytes full = {1, 0, 0x3E, 0x40, 0, 0, 0};
    for (std::size_t size = 0; size < full.size(); ++size)
        tags.Tag(test::kTagDefineSound, Bytes(full.begin(), full.begin() + size));
    return test::BuildSwf(tags.ShowFrame().End());
}

// The header's data offset, bytes 5 to 8, points 2 GB on; the audio tag
// sits where the offset would normally point.
Bytes FlvDataOffsetPastTheEnd()
{
    Bytes flv = FlvBuilder().Audio({3, 2, true, false}, Bytes(100, 1)).bytes();
    flv[5] = 0x7F;
    flv[6] = flv[7] = 0xFF;
    flv[8] = 0xF0;
    return flv;
}

Bytes FlvOfOneByteAudioTags()
{
    FlvBuilder flv;
    for (int i = 0; i < 100000; ++i)
        flv.Tag(8, {0x3E});
    return flv.bytes();
}

// The sequence header says six channels (AAC LC, 44.1 kHz); the frames are
// a mono encoder's.
Bytes FlvAacSixChannelsOverMono()
{
    FlvBuilder flv;
    flv.AacSequenceHeader({0x12, 0x30});
    const Bytes mono = test::AdtsSilentPayload(1);
    for (int i = 0; i < 40; ++i)
        flv.AacRaw(mono);
    return flv.bytes();
}

// An MP3 event sound of pure noise: it gives the decoder nothing to decode,
// so the sound keeps its own format.
Bytes GarbageMp3Sound()
{
    Bytes garbage(4000);
    std::uint32_t state = 12345;
    for (auto& byte : garbage) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<std::uint8_t>(state >> 24);
    }
    garbage.insert(garbage.begin(), {0, 0}); // the seek field
    return test::BuildSwf(SwfTimeline()
                              .Tag(9, {1, 2, 3})
                              .DefineSound(1, {2, 3, true, true}, 44100, garbage)
                              .ShowFrame()
                              .End());
}

// A compressed movie whose body inflates to a DefineBinaryData tag of
// `tagLength` zeros, then an event sound: the walk must pass over the tag
// without holding it and find the sound behind it. Written as it is
// deflated, so the test never holds it either.
void WriteInflatingMovie(const std::string& path, std::uint32_t tagLength)
{
    constexpr std::uint16_t kDefineBinaryData = 87;
    Bytes tagHeader;
    test::AppendU16(tagHeader, kDefineBinaryData << 6 | 0x3F);
    test::AppendU32(tagHeader, tagLength);
    const Bytes after = SwfTimeline()
                            .DefineSound(1, {3, 1, true, false}, 500, Bytes(1000, 7))
                            .ShowFrame()
                            .End()
                            .bytes();
    const std::uint64_t declared =
        8 + test::SwfMovieHeader({}).size() + tagHeader.size() + tagLength + after.size();
    test::StreamedCwsWriter writer(path, static_cast<std::uint32_t>(declared));
    writer.Append(tagHeader);
    writer.AppendZeros(tagLength);
    writer.Append(after);
    writer.Finish();
}

// A stream of `blocks` blocks of one byte each (8-bit mono PCM, one sample
// a block).
Bytes MovieOfTinyBlocks(std::size_t blocks)
{
    SwfTimeline tags;
    tags.SoundStreamHead({3, 0, false, false}, 1);
    for (std::size_t i = 0; i < blocks; ++i)
        tags.SoundStreamBlock({static_cast<std::uint8_t>(i)});
    return test::BuildSwf(tags.ShowFrame().End());
}

// One stream block of `size` bytes under a head of `format` that promises
// `samplesPerBlock` samples a block.
Bytes MovieOfOneHugeBlock(test::SoundFormat format, std::uint16_t samplesPerBlock, std::size_t size)
{
    return test::BuildSwf(SwfTimeline()
                              .SoundStreamHead(format, samplesPerBlock)
                              .SoundStreamBlock(Bytes(size, 0x5A))
                              .ShowFrame()
                              .End());
}

// AAC frames of a stereo encoder under `config`, or under no sequence
// header at all.
Bytes FlvAacFrames(const std::optional<Bytes>& config)
{
    FlvBuilder flv;
    if (config)
        flv.AacSequenceHeader(*config);
    const Bytes stereo = test::AdtsSilentPayload(2);
    for (int i = 0; i < 40; ++i)
        flv.AacRaw(stereo);
    return flv.bytes();
}

using Writer = std::function<void(const std::string& path)>;

Writer Holding(Bytes bytes)
{
    return [bytes = std::move(bytes)](const std::string& path) {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                static_cast<std::streamsize>(bytes.size()));
    };
}

struct Case {
    std::string name;
    std::string fileName;
    Writer write;
    // The row's status after Convert All to WAV: the readers keep what
    // they can of a damaged file and fail where nothing is left.
    std::string status;
    // What the folder holds afterwards, sorted.
    std::vector<std::string> folder;
    OutputNaming naming = OutputNaming::Numbers;
};

TEST(HostileFilesTest, EachFailsOrSucceedsOnItsOwnAndLeavesNothingStray)
{
    const Bytes tinyMovie = test::BuildSwf(SwfTimeline().Raw(Bytes(9, 0)));
    const Bytes tinyCompressed =
        test::BuildSwf(SwfTimeline().Raw(Bytes(9, 0)), {.compressed = true});
    const Bytes nested = test::NestedSprites(
        100000, SwfTimeline().DefineSound(1, {3, 0, false, false}, 4, {1, 2, 3, 4}).bytes());
    const Bytes adpcmClaim =
        test::BuildSwf(SwfTimeline()
                           .Tag(9, {1, 2, 3})
                           .DefineSound(1, {1, 3, true, true}, 4000000000u, Bytes(10, 0x5A))
                           .ShowFrame()
                           .End());
    SwfTimeline named;
    for (std::uint16_t id = 1; id <= 3; ++id)
        named.DefineSound(id, {3, 0, false, false}, 2, {1, 2});
    named.SymbolNames(test::kTagSymbolClass, {{1, "../../up"}})
        .SymbolNames(test::kTagExportAssets, {{2, "../../up"}, {3, ".."}})
        .End();
    constexpr std::size_t k16Mb = std::size_t{16} << 20;
    const std::vector<Case> cases = {
        {"SWF declaring 4 GB in 30 bytes", "a.swf",
            Holding(WithDeclaredLength(tinyMovie, 0xFFFFFFFF)), "0 Sound(s)", {"a.swf"}},
        {"compressed SWF declaring 4 GB", "a.swf",
            Holding(WithDeclaredLength(tinyCompressed, 0xFFFFFFFF)), "0 Sound(s)", {"a.swf"}},
        {"compressed SWF inflating to a 1 GB tag", "a.swf",
            [](const std::string& path) { WriteInflatingMovie(path, 1u << 30); }, "1 Sound(s)",
            {"a.swf", "a.wav"}},
        {"a million one-byte stream blocks", "a.swf", Holding(MovieOfTinyBlocks(1000000)),
            "1 Sound(s)", {"a.swf", "a.wav"}},
        // A block far beyond what its head promises: PCM goes into the WAV
        // file whole, ADPCM decodes the head's count of samples.
        {"a 16 MB PCM stream block", "a.swf",
            Holding(MovieOfOneHugeBlock({3, 3, true, true}, 1470, k16Mb)), "1 Sound(s)",
            {"a.swf", "a.wav"}},
        {"a 16 MB ADPCM stream block", "a.swf",
            Holding(MovieOfOneHugeBlock({1, 3, true, true}, 4096, k16Mb)), "1 Sound(s)",
            {"a.swf", "a.wav"}},
        // G.711 expands every byte; Speex stops at the first frame that
        // does not decode.
        {"a 16 MB G.711 stream block", "a.swf",
            Holding(MovieOfOneHugeBlock({7, 3, true, true}, 100, k16Mb)), "1 Sound(s)",
            {"a.swf", "a.wav"}},
        {"a 16 MB Speex stream block", "a.swf",
            Holding(MovieOfOneHugeBlock({11, 3, true, true}, 320, k16Mb)), "1 Sound(s)",
            {"a.swf", "a.wav"}},
        // Nothing decodes: the source fails and leaves no file.
        {"FLV AAC without its configuration", "a.flv", Holding(FlvAacFrames(std::nullopt)),
            "Failure", {"a.flv"}},
        {"FLV AAC configuration of two garbage bytes", "a.flv",
            Holding(FlvAacFrames(Bytes{0xFF, 0xFF})), "Failure", {"a.flv"}},
        // What comes out before the cut is kept.
        {"cut zlib stream", "a.swf", Holding(CutCompressedMovie(false)), "6 Sound(s), damaged",
            {"a.swf", "a_001.wav", "a_002.wav", "a_003.wav", "a_004.wav", "a_005.wav",
                "a_006.wav"}},
        {"cut LZMA stream", "a.swf", Holding(CutCompressedMovie(true)), "5 Sound(s), damaged",
            {"a.swf", "a_001.wav", "a_002.wav", "a_003.wav", "a_004.wav", "a_005.wav"}},
        {"LZMA SWF claiming a 4 GiB dictionary, declaring 4 GB", "a.swf",
            Holding(WithDeclaredLength(
                test::BuildZws(SwfTimeline().Raw(Bytes(9, 0)), {}, {.dictionaryField = 0xFFFFFFFF}),
                0xFFFFFFFF)),
            "0 Sound(s)", {"a.swf"}},
        // Nothing can be decoded: the file is no movie and is not added.
        {"LZMA SWF with properties liblzma refuses", "a.swf",
            Holding(test::BuildZws(SwfTimeline().Raw(Bytes(9, 0)), {}, {.propertiesByte = 225})),
            "", {"a.swf"}},
        {"ADPCM claiming 4,000,000,000 samples in 10 bytes", "a.swf", Holding(adpcmClaim),
            "1 Sound(s)", {"a.swf", "a.wav"}},
        {"sprites nested 100,000 deep", "a.swf",
            Holding(test::BuildSwf(SwfTimeline().Tag(9, {1, 2, 3}).Raw(nested))), "0 Sound(s)",
            {"a.swf"}},
        {"tag of length 0xFFFFFFFF", "a.swf", Holding(EndlessTag()), "0 Sound(s), damaged",
            {"a.swf"}},
        {"DefineSound tags shorter than their fixed fields", "a.swf", Holding(ShortDefineSounds()),
            "0 Sound(s)", {"a.swf"}},
        {"FLV data offset past its end", "a.flv", Holding(FlvDataOffsetPastTheEnd()), "Failure",
            {"a.flv"}},
        // The first tag makes the WAV file; none adds a sample to it.
        {"FLV of 100,000 one-byte audio tags", "a.flv", Holding(FlvOfOneByteAudioTags()),
            "1 Sound(s)", {"a.flv", "a.wav"}},
        {"AAC header of 6 channels over mono frames", "a.flv", Holding(FlvAacSixChannelsOverMono()),
            "1 Sound(s)", {"a.flv", "a.wav"}},
        // The sound is copied out as MP3; its decoding to WAV fails, and the
        // copy is what is left.
        {"MP3 event sound of pure garbage", "a.swf", Holding(GarbageMp3Sound()), "1 Sound(s)",
            {"a.mp3", "a.swf"}},
        // Names made to leave the folder stay in it, or give way to numbers.
        {"symbol names of paths", "a.swf", Holding(test::BuildSwf(named)), "3 Sound(s)",
            {"_.._up.wav", "_up.wav", "a.swf", "a_003.wav"}, OutputNaming::Symbols},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder folder;
        const std::string path = folder / c.fileName;
        c.write(path);
        SourceCollection sources;
        test::FakeSourceList sourceList;
        test::FakeOutputList outputList;
        test::FakeUi ui;
        SourceIntake(sources, sourceList, ui).addPaths({path});
        if (!sources.empty()) {
            BatchConverter converter(sources, sourceList, outputList, ui);
            converter.setNaming(c.naming);
            converter.convertAll(OutputFormat::Wav);
        }
        const std::string status = sources.empty() ? "" : sourceList.StatusOf(path);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(folder.List(), c.folder);
    }
}

TEST(HostileFilesTest, BrokenAndSelfPointingShortcutsAddNothing)
{
    test::TempFolder folder;
    folder.WriteFile("real.swf", test::BuildSwf(SwfTimeline().Tag(9, {1, 2, 3}).ShowFrame().End()));
    // Offsets of the link information and of its local path past the end.
    test::LnkBuilder link;
    link.LocalPath(test::OnDriveZ(folder / "real.swf"));
    Bytes outside = link.Build();
    // The local path's offset within the link information.
    for (std::size_t i = link.LinkInfoStart() + 16; i < link.LinkInfoStart() + 20; ++i)
        outside.at(i) = 0xFF;
    const std::string broken = folder.WriteFile("broken.lnk", outside);
    const std::string self = folder.WriteFile(
        "self.lnk", test::LnkBuilder().LocalPath(test::OnDriveZ(folder / "self.lnk")).Build());

    SourceCollection sources;
    test::FakeSourceList sourceList;
    test::FakeUi ui;
    SourceIntake(sources, sourceList, ui).addDropped({broken, self});

    EXPECT_TRUE(sources.empty());
    EXPECT_EQ(folder.List(), std::vector<std::string>({"broken.lnk", "real.swf", "self.lnk"}));
}

} // namespace
} // namespace wavelory
