/*
 * Runs ConvertSource end to end on real files in temporary folders and checks what each folder
 * holds afterwards. The cases cover outputs that appear only once complete, a cancel or a failed
 * write that leaves the folder as it was, thousands of outputs kept, and too few file descriptors
 * failing the whole movie. They also cover Nellymoser output that does not depend on earlier
 * conversions, and broken AAC that fails without leaving files. WatchingProgress is the probe: it
 * lists the folder at every progress callback, so a temporary or half-written name would show up
 * in seen(), and it can ask for a cancel after a set number of position reports. The limit tests
 * change process-wide rlimits and the SIGXFSZ handler, then put them back right after the
 * conversion call.
 */
#include "core/convert/ConvertSource.h"

#include "core/common/OpenFileLimit.h"
#include "tests/app/SourceFixtures.h"
#include "tests/support/AudioFixtures.h"
#include "tests/support/NellymoserBlocks.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>
#include <set>
#include <sys/resource.h>

namespace wavelory {
namespace {

using test::Bytes;
using test::TempFolder;

// Lists the folder at every step of the conversion, and cancels on request.
class WatchingProgress final : public ProgressSink {
public:
    // With the default SIZE_MAX the report count never reaches the limit, so no cancel is asked
    // for; with 2, cancelRequested turns true after the second reportPosition.
    explicit WatchingProgress(const TempFolder& folder, std::size_t cancelAfter = SIZE_MAX)
        : folder_(folder)
        , cancelAfter_(cancelAfter)
    {
    }

    void setStageCaption(const std::string&) override { Look(); }
    void beginStage(std::uint64_t, const std::string&) override { Look(); }
    void reportPosition(std::uint64_t) override
    {
        Look();
        ++reports_;
    }
    bool cancelRequested() const override { return reports_ >= cancelAfter_; }

    // Every name seen in the folder while the conversion ran.
    const std::set<std::string>& seen() const { return seen_; }

private:
    // Names are added and never removed, so a name present at any single callback stays recorded
    // even if it is gone by the next one.
    void Look()
    {
        for (const std::string& name : folder_.List())
            seen_.insert(name);
    }

    // Held by reference, so the folder must outlive the sink.
    const TempFolder& folder_;
    std::size_t cancelAfter_;
    std::size_t reports_ = 0;
    std::set<std::string> seen_;
};

Bytes Mp3Tone()
{
    TempFolder scratch;
    const std::string path = scratch / "tone.mp3";
    // Encodes 4410 mono samples at 22050 Hz, a fifth of a second, at 48 kbps, then reads the
    // scratch file back whole.
    test::WriteMp3(path, test::Sines(4410, 1, 22050, {440}), 1, 22050, 48);
    return test::ReadWholeFile(path);
}

// A movie whose sounds take every route: PCM copied or encoded, MP3 copied or
// decoded.
Bytes MixedMovie()
{
    test::SwfTimeline tags;
    tags.DefineSound(1, {3, 2, true, false}, 1000, test::PcmSamples(1000));
    tags.ShowFrame();
    Bytes mp3 = {0, 0}; // the seek field
    const Bytes frames = Mp3Tone();
    mp3.insert(mp3.end(), frames.begin(), frames.end());
    tags.DefineSound(2, {2, 2, true, false}, 4410, mp3);
    tags.ShowFrame().End();
    return test::BuildSwf(tags, {});
}

ConversionRequest Request(const std::string& path, SourceKind kind, OutputFormat target)
{
    ConversionRequest request;
    request.path = path;
    request.kind = kind;
    request.output = target;
    // Both places give an empty string, so no fallback folder is offered and the outputs are named
    // beside the source.
    request.places = {[] { return std::string(); },
        [] {
            return std::string();
        }};
    return request;
}

TEST(ConvertSourceTest, OutputsAppearOnlyWholeAndNothingElseIsEverSeen)
{
    const struct {
        const char* source;
        Bytes bytes;
        SourceKind kind;
        OutputFormat target;
        std::vector<std::string> outputs;
    } cases[] = {
        {"m.swf", MixedMovie(), SourceKind::Swf, OutputFormat::Mp3, {"m_001.mp3", "m_002.mp3"}},
        {"m.swf", MixedMovie(), SourceKind::Swf, OutputFormat::Wav, {"m_001.wav", "m_002.wav"}},
        {"v.flv", test::PcmFlv(), SourceKind::Flv, OutputFormat::Mp3, {"v.mp3"}},
    };
    for (const auto& c : cases) {
        // A fresh folder for each case, so names left by one case cannot shift the numbering of
        // the next.
        TempFolder folder;
        const std::string path = folder.WriteFile(c.source, c.bytes);
        WatchingProgress progress(folder);
        const ConversionResult result = ConvertSource(Request(path, c.kind, c.target), progress);

        ASSERT_TRUE(result.converted()) << c.source;
        // Only the source was ever seen, so no temporary or partly written output was visible
        // under any name at any callback.
        EXPECT_EQ(progress.seen(), std::set<std::string>({c.source})) << c.source;
        std::vector<std::string> expected = c.outputs;
        expected.push_back(c.source);
        // folder.List() is compared with a sorted vector, so the expected names are sorted first.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(folder.List(), expected);
        ASSERT_EQ(result.outputs.size(), c.outputs.size());
        for (std::size_t i = 0; i < c.outputs.size(); ++i)
            EXPECT_EQ(result.outputs[i].path, folder / c.outputs[i]);
    }
}

TEST(ConvertSourceTest, CancelAndFailureLeaveTheFolderAsItWas)
{
    TempFolder folder;
    const std::string path = folder.WriteFile("m.swf", MixedMovie());
    const std::string earlier = folder.WriteFile("m_001.mp3", {1, 2, 3});
    ConversionRequest request = Request(path, SourceKind::Swf, OutputFormat::Mp3);
    // The earlier m_001.mp3 is named as a file this conversion may replace; both failures below
    // must leave its three bytes in place.
    request.replacing = {earlier};

    // Asks for a cancel once two positions have been reported, partway through the movie.
    WatchingProgress cancelling(folder, 2);
    EXPECT_FALSE(ConvertSource(request, cancelling).converted());
    EXPECT_EQ(folder.List(), std::vector<std::string>({"m.swf", "m_001.mp3"}));

    // Writes beyond a file size limit fail as on a full disk.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 200;
    // With SIGXFSZ ignored, a write past the 200-byte limit fails with EFBIG instead of ending the
    // test process; the expected reason carries that error's text.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    WatchingProgress progress(folder);
    const ConversionResult result = ConvertSource(request, progress);
    // The limit and the handler are restored before any check, so a failed expectation does not
    // leave the process limited.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(result.converted());
    EXPECT_EQ(result.reason, "cannot write the output: File too large");
    EXPECT_EQ(folder.List(), std::vector<std::string>({"m.swf", "m_001.mp3"}));
    EXPECT_EQ(test::ReadWholeFile(earlier), Bytes({1, 2, 3}));
}

TEST(ConvertSourceTest, AMovieOfThousandsOfSoundsKeepsThemAll)
{
    // Every output stays open and unnamed until the last one is complete.
    RaiseOpenFileLimit();
    // Each sound holds 2 frames in 4 bytes, so 3000 sounds give 3000 WAV files numbered up to
    // many_3000.
    constexpr std::size_t kSounds = 3000;
    test::SwfTimeline tags;
    for (std::size_t id = 1; id <= kSounds; ++id)
        tags.DefineSound(static_cast<std::uint16_t>(id), {3, 2, true, false}, 2, {1, 2, 3, 4});
    tags.End();
    TempFolder folder;
    const std::string path = folder.WriteFile("many.swf", test::BuildSwf(tags, {}));

    NullProgressSink progress;
    const ConversionResult result =
        ConvertSource(Request(path, SourceKind::Swf, OutputFormat::Wav), progress);
    ASSERT_TRUE(result.converted());
    ASSERT_EQ(result.outputs.size(), kSounds);
    EXPECT_EQ(result.outputs.back().path, folder / "many_3000.wav");
    EXPECT_EQ(folder.List().size(), kSounds + 1);

    // Past the limit the movie fails as a whole rather than lose sounds.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit few = saved;
    few.rlim_cur = 64;
    // 64 descriptors cannot hold 3000 outputs open at once.
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &few), 0);
    // A fresh folder, so none of the first run's outputs is there to take or block a name.
    TempFolder other;
    const std::string copy = other.WriteFile("many.swf", test::ReadWholeFile(path));
    const ConversionResult failed =
        ConvertSource(Request(copy, SourceKind::Swf, OutputFormat::Wav), progress);
    setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_FALSE(failed.converted());
    EXPECT_EQ(failed.reason, "too many open files");
    EXPECT_EQ(other.List(), std::vector<std::string>({"many.swf"}));
}

// Nellymoser's noise belongs to each source: a file gives the same bytes
// whatever was converted before it in the same process.
TEST(ConvertSourceTest, ASourceConvertsAlikeWhateverCameBefore)
{
    // 40 blocks of 64 bytes, declared below as 40 * 256 = 10240 samples.
    const Bytes blocks = test::AudibleNellymoserBlocks(40 * 64, 3); // 40 blocks
    test::SwfTimeline tags;
    tags.DefineSound(1, {6, 2, true, false}, 40 * 256, blocks).End();
    const Bytes movie = test::BuildSwf(tags, {});
    const Bytes video = test::FlvBuilder().Audio({5, 0, true, false}, blocks).bytes();

    std::vector<Bytes> outputs;
    // The movie alone, then after the FLV, then alone again; any noise state carried over from an
    // earlier source would make the middle output differ.
    for (const bool videoFirst : {false, true, false}) {
        TempFolder folder;
        NullProgressSink progress;
        if (videoFirst) {
            const std::string path = folder.WriteFile("v.flv", video);
            ASSERT_TRUE(ConvertSource(Request(path, SourceKind::Flv, OutputFormat::Wav), progress)
                            .converted());
        }
        const std::string path = folder.WriteFile("m.swf", movie);
        const ConversionResult result =
            ConvertSource(Request(path, SourceKind::Swf, OutputFormat::Wav), progress);
        ASSERT_EQ(result.outputs.size(), 1u);
        outputs.push_back(test::ReadWholeFile(result.outputs[0].path));
    }
    // 10240 16-bit mono samples are 20480 data bytes, and the WAV header makes the file larger
    // still, so this check rules out an empty decode.
    EXPECT_GT(outputs[0].size(), 40u * 512);
    EXPECT_EQ(outputs[1], outputs[0]);
    EXPECT_EQ(outputs[2], outputs[0]);
}

TEST(ConvertSourceTest, AacWithoutAUsableConfigurationFailsCleanly)
{
    // 200 filler bytes used as the body of each raw AAC frame.
    const Bytes frame(200, 0x21);
    const struct {
        const char* name;
        Bytes video;
    } cases[] = {
        {"no configuration", test::FlvBuilder().AacRaw(frame).AacRaw(frame).bytes()},
        {"two bytes of garbage",
            test::FlvBuilder().AacSequenceHeader({0xFF, 0xFF}).AacRaw(frame).bytes()},
        {"configuration only", test::FlvBuilder().AacSequenceHeader({0x12, 0x10}).bytes()},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        const std::string path = folder.WriteFile("v.flv", c.video);
        // Both targets are tried, so neither the decode to WAV nor the encode to MP3 may leave a
        // file beside v.flv.
        for (const OutputFormat target : {OutputFormat::Mp3, OutputFormat::Wav}) {
            NullProgressSink progress;
            EXPECT_FALSE(
                ConvertSource(Request(path, SourceKind::Flv, target), progress).converted())
                << c.name;
            EXPECT_EQ(folder.List(), std::vector<std::string>({"v.flv"})) << c.name;
        }
    }
}

} // namespace
} // namespace wavelory
