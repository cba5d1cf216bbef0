// What a conversion says besides its outputs: the reason it failed, and the
// warnings of a source that converted all the same.
#include "core/common/File.h"
#include "core/common/FileSystem.h"
#include "core/convert/ConvertSource.h"
#include "tests/support/FlvBuilder.h"
#include "tests/support/RecordingProgress.h"
#include "tests/support/SwfBuilder.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace wavelory {
namespace {

using test::Bytes;
using test::FlvBuilder;
using test::Pattern;
using test::SoundFormat;
using test::SwfTimeline;
using test::TempFolder;

// The first field is the format code that failure reasons quote: the `video` lambda below puts 9,
// 12, 13 or 15 there, and the reasons name that same number.
constexpr SoundFormat kPcm8 = {0, 0, false, false};
// An FLV audio tag of this format holding 3000 bytes of 0x55 must fail with the MP3 "yields no
// sound" reason, so the format alone does not make the data decodable.
constexpr SoundFormat kMp3 = {2, 2, true, false};
// The length of the file header and of the builder's movie header: where a
// movie's first tag starts.
constexpr std::size_t kFirstTag = 21;

// Places that take no file: the outputs go next to the source or nowhere.
OutputPlaces Nowhere()
{
    // Both callables return an empty string, so neither place can receive a folder, and the
    // fallback these places feed never comes into play.
    return {[] { return std::string(); },
        [] {
            // The second place is empty too; the tests that want a fallback pass their own pair
            // instead.
            return std::string();
        }};
}

// The source kind depends only on a .flv extension, so any other name is read as a SWF movie,
// including a missing path or a directory. Progress goes to a sink that lives only for this call.
ConversionResult Convert(const std::string& path, OutputFormat target = OutputFormat::Wav,
    OutputPlaces places = Nowhere())
{
    ConversionRequest request;
    request.path = path;
    // Because the kind follows the name and not the bytes, a .flv file holding SWF bytes is still
    // read as FLV and fails as "not an FLV video".
    request.kind = files::HasExtension(path, ".flv") ? SourceKind::Flv : SourceKind::Swf;
    request.output = target;
    request.places = std::move(places);
    NullProgressSink progress;
    return ConvertSource(request, progress);
}

// Every source that cannot convert must fail with one exact reason and leave neither warnings nor
// outputs behind.
TEST(ConversionResultTest, EveryFailureSaysWhy)
{
    // Besides its one audio tag in format `codec`, the FLV has a video tag, so the failure comes
    // from the codec and not from a missing track.
    const auto video = [](std::uint8_t codec) {
        return FlvBuilder().Audio({codec, 1, true, false}, Pattern(10, 1)).Video(10).bytes();
    };
    struct Case {
        std::string name;
        const char* file; // written in a fresh folder, unless `bytes` is empty
        // A nullopt leaves the file unwritten, which is what produces the "No such file or
        // directory" reasons.
        std::optional<Bytes> bytes;
        OutputFormat target;
        std::string reason;
    };
    // A source with video but no audio gets its own wording, while one with neither or with no tag
    // at all says only "no audio track". Codes 9 and 15 carry a label in parentheses; 12 and 13
    // carry none.
    const std::vector<Case> cases = {
        {"video only", "clip.flv", FlvBuilder().Video(100).Video(30).bytes(), OutputFormat::Mp3,
            "video only: no audio track"},
        {"neither audio nor video", "clip.flv",
            FlvBuilder().Tag(test::kFlvScript, Pattern(20, 1)).bytes(), OutputFormat::Mp3,
            "no audio track"},
        {"no tag at all", "clip.flv", FlvBuilder().bytes(), OutputFormat::Wav, "no audio track"},
        {"reserved", "clip.flv", video(9), OutputFormat::Wav,
            "unsupported sound format 9 (reserved)"},
        {"a code that names nothing", "clip.flv", video(12), OutputFormat::Mp3,
            "unsupported sound format 12"},
        {"another code that names nothing", "clip.flv", video(13), OutputFormat::Wav,
            "unsupported sound format 13"},
        {"device-specific", "clip.flv", video(15), OutputFormat::Wav,
            "unsupported sound format 15 (device-specific)"},
        {"MP3 that does not decode", "clip.flv",
            FlvBuilder().Audio(kMp3, Bytes(3000, 0x55)).bytes(), OutputFormat::Wav,
            "the audio track does not decode: its MP3 data yields no sound"},
        {"AAC that does not decode", "clip.flv",
            FlvBuilder().AacSequenceHeader({0x12, 0x10}).AacRaw(Bytes(200, 0x21)).bytes(),
            OutputFormat::Mp3, "the audio track does not decode: its AAC data yields no sound"},
        {"not a movie", "intro.swf", Bytes{'h', 'e', 'l', 'l', 'o'}, OutputFormat::Mp3,
            "not a SWF movie"},
        {"not a video", "clip.flv", Bytes{'F', 'W', 'S', 10, 21, 0, 0, 0, 0}, OutputFormat::Mp3,
            "not an FLV video"},
        {"a missing movie", "intro.swf", std::nullopt, OutputFormat::Mp3,
            "cannot read the file: No such file or directory"},
        {"a missing video", "clip.flv", std::nullopt, OutputFormat::Mp3,
            "cannot read the file: No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh folder, so a missing-file case can never find a file written by
        // an earlier case.
        TempFolder folder;
        if (c.bytes)
            folder.WriteFile(c.file, *c.bytes);
        const ConversionResult result = Convert(folder / c.file, c.target);
        // A failure reports its reason only. Warnings belong to sources that converted all the
        // same, so here they stay empty, and no output is listed.
        EXPECT_EQ(result.status, ConversionStatus::Failed);
        EXPECT_EQ(result.reason, c.reason);
        EXPECT_TRUE(result.warnings.empty());
        EXPECT_TRUE(result.outputs.empty());
    }

    // A folder where a source should be cannot be read as one.
    TempFolder folder;
    // Both names take the default WAV target. Each is created as a directory, so reading fails
    // with the text of EISDIR.
    for (const char* name : {"intro.swf", "clip.flv"}) {
        ASSERT_TRUE(files::CreateFolder(folder / name));
        EXPECT_EQ(Convert(folder / name).reason, "cannot read the file: Is a directory") << name;
    }
}

// Where no place takes a file (a folder below a regular file refuses even
// root), a video fails; a movie lists its sounds without files and says so.
// Either way the fallback, a folder every source would go to, refuses.
TEST(ConversionResultTest, NoPlaceForTheOutputs)
{
    // Without procfs there is no descriptor path to read through, so the test cannot run and is
    // skipped.
    if (::access("/proc/self/fd", R_OK) != 0)
        GTEST_SKIP() << "no /proc/self/fd";
    TempFolder folder;
    // A regular file, so any path below it fails with "Not a directory", whatever the user's
    // rights.
    const std::string blocker = folder.WriteFile("blocker", {0});
    // Both places point below the blocker. The expected texts name only the program path, with a
    // per-kind subfolder appended.
    const OutputPlaces refusing = {[&] { return blocker + "/documents"; },
        [&] {
            return blocker + "/program";
        }};
    struct Case {
        const char* name;
        Bytes bytes;
        ConversionStatus status;
        std::string reason;
        std::vector<std::string> warnings;
    };
    // The expected reason and warning both start with this prefix. Videos add FLV_MP3_Files and
    // movies add SWF_MP3_Files, then the system's text.
    const std::string refused = "the output folder " + blocker + "/program/";
    // The video fails outright with no warnings. The movie still converts and reports its lost
    // files as one warning.
    const Case cases[] = {
        {"clip.flv", FlvBuilder().Audio(kPcm8, Pattern(100, 1)).bytes(), ConversionStatus::Failed,
            refused + "FLV_MP3_Files takes no new files: Not a directory", {}},
        {"intro.swf",
            test::BuildSwf(SwfTimeline()
                               .DefineSound(1, kPcm8, 2, {1, 2})
                               .SoundStreamHead(kPcm8, 2)
                               .SoundStreamBlock({1, 2})
                               .End()),
            ConversionStatus::Converted, "",
            {refused + "SWF_MP3_Files takes no new files: Not a directory: no sound is saved"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Read through its descriptor, so that its own folder is /proc/self/fd.
        std::optional<File> source = File::OpenForReading(folder.WriteFile(c.name, c.bytes));
        ASSERT_TRUE(source);
        // The source's folder becomes /proc/self/fd, where no output can be created, so the
        // converter must go to the refusing places. `source` stays open until the end of the
        // iteration, so the descriptor stays valid throughout the conversion.
        const std::string path = "/proc/self/fd/" + std::to_string(source->Descriptor());
        ConversionRequest request;
        request.path = path;
        request.kind = files::HasExtension(c.name, ".flv") ? SourceKind::Flv : SourceKind::Swf;
        request.places = refusing;
        NullProgressSink progress;
        const ConversionResult result = ConvertSource(request, progress);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.reason, c.reason);
        EXPECT_EQ(result.warnings, c.warnings);
        // Both cases set the refusal flag, whether the source failed or converted.
        EXPECT_TRUE(result.destinationRefused);
    }
}

// An output folder that takes no file fails the source with the system's
// words and says the destination refuses; a source whose own folder
// refused and whose fallback took the outputs is not concerned.
TEST(ConversionResultTest, ADestinationThatRefusesIsFlagged)
{
    TempFolder folder;
    const std::string readOnly = folder / "read-only";
    ASSERT_TRUE(files::CreateFolder(readOnly));
    const std::string source =
        folder.WriteFile("read-only/clip.flv", FlvBuilder().Audio(kPcm8, Pattern(100, 1)).bytes());
    // Mode 0555 lets the folder be listed and entered but not written, so creating the output
    // inside it fails with EACCES.
    std::filesystem::permissions(readOnly, std::filesystem::perms(0555));
    // The restoring destructor runs however the test ends, including through GTEST_SKIP or a
    // failed ASSERT. It is declared after `folder`, so it runs before the folder's own destructor.
    struct Writable {
        std::string folder;
        ~Writable() { std::filesystem::permissions(folder, std::filesystem::perms(0755)); }
    } writable{readOnly};
    // Some users, such as root, are not held back by the mode bits, and then no refusal can be
    // produced.
    if (::access(readOnly.c_str(), W_OK) == 0)
        GTEST_SKIP() << "this user may write into read-only folders";

    ConversionRequest request;
    request.path = source;
    request.kind = SourceKind::Flv;
    request.output = OutputFormat::Wav;
    // An explicit output folder is named exactly as given in the reason, with no subfolder
    // appended.
    request.outputFolder = readOnly;
    NullProgressSink progress;
    ConversionResult result = ConvertSource(request, progress);
    EXPECT_EQ(result.status, ConversionStatus::Failed);
    EXPECT_EQ(
        result.reason, "the output folder " + readOnly + " takes no new files: Permission denied");
    EXPECT_TRUE(result.destinationRefused);

    // The documents and the program's folder read-only too.
    result = Convert(source, OutputFormat::Wav,
        {[&] { return readOnly; },
            [&] {
                return readOnly;
            }});
    // With no outputFolder, the source's own read-only folder refuses, and so do both places. The
    // reason names the subfolder under the place, readOnly + "/FLV_MP3_Files", not the source's
    // folder.
    EXPECT_EQ(result.status, ConversionStatus::Failed);
    EXPECT_EQ(result.reason,
        "the output folder " + readOnly + "/FLV_MP3_Files takes no new files: Permission denied");
    EXPECT_TRUE(result.destinationRefused);

    const std::string documents = folder / "documents";
    ASSERT_TRUE(files::CreateFolder(documents));
    // The source's folder still refuses, but the first place is writable. The outputs go to
    // documents/FLV_MP3_Files, recorded as fallbackFolder, and the flag stays false.
    result = Convert(source, OutputFormat::Wav,
        {[&] { return documents; },
            [] {
                return std::string();
            }});
    EXPECT_EQ(result.status, ConversionStatus::Converted) << result.reason;
    EXPECT_EQ(result.fallbackFolder, documents + "/FLV_MP3_Files");
    EXPECT_FALSE(result.destinationRefused);
}

TEST(ConversionResultTest, SystemErrorsBecomeReasons)
{
    // Disk-full and permission errors map to short fixed texts. Any other code gets "cannot write
    // the output", followed by a colon and the system's text, and 0 gets the bare phrase.
    const struct {
        int error;
        const char* reason;
    } cases[] = {
        {ENOSPC, "disk full"},
        {EDQUOT, "disk full"},
        {EROFS, "the output folder takes no new files"},
        {EACCES, "the output folder takes no new files"},
        {EPERM, "the output folder takes no new files"},
        {EMFILE, "too many open files"},
        {ENFILE, "too many open files"},
        {EIO, "cannot write the output: Input/output error"},
        {EFBIG, "cannot write the output: File too large"},
        {0, "cannot write the output"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OutputFailureReason(c.error), c.reason) << c.error;

    // In a folder the sources share, an error that says it takes no file at
    // all is worded as the folder's, and refuses the later sources too.
    const struct {
        int error;
        bool refuses;
        const char* reason;
    } shared[] = {
        {ENOSPC, true, "the output folder /x takes no new files: No space left on device"},
        {EDQUOT, true, "the output folder /x takes no new files: Disk quota exceeded"},
        {EROFS, true, "the output folder /x takes no new files: Read-only file system"},
        {EACCES, true, "the output folder /x takes no new files: Permission denied"},
        {EIO, false, "cannot write the output: Input/output error"},
        {EMFILE, false, "too many open files"},
    };
    // Given a folder, ENOSPC, EDQUOT, EROFS and EACCES count as refusing, and their reason becomes
    // "the output folder /x takes no new files:" followed by the system's text. EIO and EMFILE
    // keep the wording they have without a folder.
    for (const auto& c : shared) {
        EXPECT_EQ(RefusesNewFiles(c.error), c.refuses) << c.error;
        EXPECT_EQ(OutputFailureReason(c.error, "/x"), c.reason) << c.error;
    }
    // An error of 0 drops the colon and the system's text, here for the folder wording and for the
    // read wording below.
    EXPECT_EQ(NoNewFilesReason("/x", 0), "the output folder /x takes no new files");
    EXPECT_EQ(ReadFailureReason(EISDIR), "cannot read the file: Is a directory");
    EXPECT_EQ(ReadFailureReason(0), "cannot read the file");
}

TEST(ConversionResultTest, ACancelSaysNothing)
{
    TempFolder folder;
    const std::string path = folder.WriteFile("intro.swf",
        test::BuildSwf(SwfTimeline().DefineSound(1, {15, 1, true, false}, 2, {1, 2}).End()));
    ConversionRequest request;
    request.path = path;
    request.places = Nowhere();
    test::RecordingProgress progress;
    // With CancelAfter(0) the result is Cancelled with an empty reason and no warnings, even
    // though the movie's sound is in format 15, which produces a warning when the conversion runs
    // to the end.
    progress.CancelAfter(0);
    const ConversionResult result = ConvertSource(request, progress);
    EXPECT_EQ(result.status, ConversionStatus::Cancelled);
    EXPECT_EQ(result.reason, "");
    EXPECT_TRUE(result.warnings.empty());
}

// Keeps the first `size` bytes. `size` must not exceed the vector's length, since the iterator
// arithmetic is not checked.
Bytes Cut(const Bytes& bytes, std::size_t size)
{
    return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
}

std::string At(std::size_t offset)
{
    // Formats an offset the way warnings quote it: At(21) gives "at byte 21".
    return "at byte " + std::to_string(offset);
}

// Damage, and sounds of codecs that yield no file: the source converts all
// the same, saving every sound it could read, and says what is missing.
TEST(ConversionResultTest, WarningsOfSourcesThatConvertAllTheSame)
{
    const std::string missing = ": the sounds after that point are missing";
    const SwfTimeline first = SwfTimeline().DefineSound(1, kPcm8, 2, {1, 2});
    // The offset just past the first DefineSound tag: the 21 header bytes plus that tag's bytes.
    // This is where a cut between tags leaves the movie.
    const std::size_t firstEnd = kFirstTag + first.bytes().size();
    // The copy leaves `first` with one sound, and `two` adds a second sound of 100 bytes. The
    // whole movie therefore yields 2 outputs, and any cut inside the second sound yields 1.
    const SwfTimeline two = SwfTimeline(first).DefineSound(2, kPcm8, 100, Pattern(100, 1));
    const Bytes whole = test::BuildSwf(SwfTimeline(two).End());
    // The tags of `two` cut inside the second sound, deflated as a whole
    // stream that ends there, under the whole movie's declared length.
    const Bytes cutTags = Cut(two.bytes(), two.bytes().size() - 50);
    const Bytes cutCompressed = test::BuildSwf(SwfTimeline().Raw(cutTags),
        {.compressed = true, .declaredLength = static_cast<std::uint32_t>(whole.size())});
    // This is the LZMA counterpart of `cutCompressed`, with the same cut tags under the same
    // declared length. Both warnings quote the offset in the uncompressed movie: kFirstTag +
    // cutTags.size().
    const Bytes cutLzma = test::BuildZws(
        SwfTimeline().Raw(cutTags), {.declaredLength = static_cast<std::uint32_t>(whole.size())});

    // A sprite holding two sounds, cut inside its End tag.
    const Bytes withSprite = test::BuildSwf(SwfTimeline(first)
                                                .Sprite(5,
                                                    SwfTimeline()
                                                        .DefineSound(2, kPcm8, 2, {3, 4})
                                                        .DefineSound(3, kPcm8, 2, {5, 6})
                                                        .End())
                                                .End());
    // A tag in a sprite that claims 15 bytes, past the sprite's end.
    const SwfTimeline inner = SwfTimeline().DefineSound(2, kPcm8, 2, {3, 4});
    const Bytes pastSprite = test::BuildSwf(
        SwfTimeline(first).Sprite(5, SwfTimeline(inner).Raw({0x8F, 0x03, 9, 9})).End());
    // The offset of the raw tag: firstEnd, then the 2 + 4 bytes ahead of the sprite's own tags,
    // then inner's tags. The warning quotes exactly this offset.
    const std::size_t innerTag = firstEnd + 2 + 4 + inner.bytes().size();

    const SoundFormat reserved = {9, 1, true, false};
    const SoundFormat unnamed = {12, 1, true, false};
    // Only `first` yields a file, so the expected count is 1. The main timeline's format-13 stream
    // runs until the next head, which comes after the sprite, so its warning comes after the
    // sprite stream's warning.
    const Bytes formats = test::BuildSwf(SwfTimeline(first)
                                             .DefineSound(12, reserved, 100, Pattern(200, 1))
                                             .SoundStreamHead({13, 1, true, false}, 100)
                                             .SoundStreamBlock(Pattern(20, 2))
                                             .DefineSound(13, unnamed, 100, Pattern(200, 1))
                                             .Sprite(6,
                                                 SwfTimeline()
                                                     .SoundStreamHead({15, 1, true, false}, 100)
                                                     .SoundStreamBlock(Pattern(20, 3))
                                                     .End())
                                             .SoundStreamHead(reserved, 100) // no block: no sound
                                             .End());

    FlvBuilder video;
    video.Audio(kPcm8, Pattern(100, 1)).Video(30);
    const Bytes flv = video.bytes();
    // A second audio tag is appended to the same builder after `flv` was copied. Keeping 50 bytes
    // past the old end puts the cut inside that tag, and the warning quotes cutFlv.size().
    const Bytes cutFlv = Cut(video.Audio(kPcm8, Pattern(100, 2)).bytes(), flv.size() + 50);
    const std::string flvMissing = ": any sound after that point is missing";
    // Size fields after tags that disagree with them: the first tag after
    // one is named, the rest counted.
    const std::size_t audioTag = 11 + 1 + 100;
    // The size field of 100 after the first audio tag disagrees with that tag's length. The named
    // tag is at 13 + audioTag + 4: the 13 bytes before the first tag, the audio tag itself, then
    // the 4-byte field.
    const Bytes oneOff = FlvBuilder()
                             .Audio(kPcm8, Pattern(100, 1))
                             .SizeField(100)
                             .Video(30)
                             .Audio(kPcm8, Pattern(100, 2))
                             .bytes();
    // Three zero size fields follow tags. Only the first is named, at 13 + 45 + audioTag + 4,
    // where 45 covers the leading video tag and its size field. The other two become ", and 2
    // more".
    const Bytes threeOff = FlvBuilder()
                               .Video(30)
                               .Audio(kPcm8, Pattern(100, 1))
                               .SizeField(0)
                               .Audio(kPcm8, Pattern(100, 2))
                               .SizeField(0)
                               .Video(30)
                               .SizeField(0)
                               .Audio(kPcm8, Pattern(100, 3))
                               .bytes();
    const std::string disagrees = " follows a size field that disagrees with the tag before it";

    struct Case {
        std::string name;
        const char* file;
        Bytes bytes;
        std::size_t outputs;
        std::vector<std::string> warnings;
    };
    const std::vector<Case> cases = {
        {"whole", "intro.swf", whole, 2, {}},
        {"cut inside a tag", "intro.swf", Cut(whole, whole.size() - 40), 1,
            {"the file ends inside a tag " + At(whole.size() - 40) + missing}},
        {"cut between tags", "intro.swf",
            test::BuildSwf(first, {.declaredLength = static_cast<std::uint32_t>(whole.size())}), 1,
            {"the file ends " + At(firstEnd) + ", short of the movie's end" + missing}},
        {"compressed, cut inside a tag", "intro.swf", cutCompressed, 1,
            {"the file ends inside a tag " + At(kFirstTag + cutTags.size()) +
                " of the uncompressed movie" + missing}},
        {"LZMA, cut inside a tag", "intro.swf", cutLzma, 1,
            {"the file ends inside a tag " + At(kFirstTag + cutTags.size()) +
                " of the uncompressed movie" + missing}},
        {"declared length inside a tag", "intro.swf",
            test::BuildSwf(SwfTimeline(two).End(),
                {.declaredLength = static_cast<std::uint32_t>(whole.size() - 40)}),
            1, {"a tag " + At(firstEnd) + " runs past the end of the movie" + missing}},
        {"cut inside a sprite", "intro.swf", Cut(withSprite, withSprite.size() - 3), 1,
            {"the file ends inside a tag " + At(withSprite.size() - 3) + missing,
                "2 sounds in a sprite cut off by the end of the data are not saved"}},
        {"a tag past its sprite's end", "intro.swf", pastSprite, 2,
            {"a tag " + At(innerTag) +
                " runs past the end of its sprite: the sprite's sounds after it are missing"}},
        {"sounds of codecs that yield no file", "intro.swf", formats, 1,
            // A stream ends at its timeline's next head, or at its end.
            {"sound 12: unsupported sound format 9 (reserved), not saved",
                "sound 13: unsupported sound format 12, not saved",
                "a sound stream: unsupported sound format 15 (device-specific), not saved",
                "the stream of the main timeline: unsupported sound format 13, not saved"}},
        // Tools write compressed movies that declare 0; players play them.
        {"compressed, declaring a length of 0", "intro.swf",
            test::BuildSwf(SwfTimeline(two).End(), {.compressed = true, .declaredLength = 0}), 2,
            {"the movie declares a length of 0 bytes, less than its header: it is read to the end "
             "of its compressed data"}},
        {"whole video", "clip.flv", flv, 1, {}},
        {"a video cut inside a tag", "clip.flv", cutFlv, 1,
            {"the file ends inside a tag " + At(cutFlv.size()) + flvMissing}},
        {"a video cut inside a tag header", "clip.flv", Cut(cutFlv, flv.size() + 5), 1,
            {"the file ends inside a tag " + At(flv.size() + 5) + flvMissing}},
        {"a video with a size field that disagrees", "clip.flv", oneOff, 1,
            {"the tag " + At(13 + audioTag + 4) + disagrees}},
        {"a video with size fields that disagree, cut", "clip.flv",
            Cut(threeOff, threeOff.size() - 9), 1,
            {"the tag " + At(13 + 45 + audioTag + 4) + disagrees + ", and 2 more",
                "the file ends inside a tag " + At(threeOff.size() - 9) + flvMissing}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        // Each file goes through the default WAV target with empty places, in a fresh folder, so
        // outputs land beside the source.
        const ConversionResult result = Convert(folder.WriteFile(c.file, c.bytes));
        // Damage that cost sounds makes the result partial; the rest stays
        // converted with its warning.
        const bool lost = std::any_of(c.warnings.begin(), c.warnings.end(), [](const auto& w) {
            return w.find("missing") != std::string::npos ||
                w.find("cut off by the end") != std::string::npos;
        });
        ASSERT_EQ(result.status, lost ? ConversionStatus::Partial : ConversionStatus::Converted)
            << result.reason;
        EXPECT_EQ(result.reason, "");
        EXPECT_EQ(result.outputs.size(), c.outputs);
        EXPECT_EQ(result.warnings, c.warnings);
    }

    // Damage in a compressed movie of twenty sounds: zlib and liblzma stop
    // where they find it, wherever that is. LZMA spends most of its data on
    // the first sound: its damage goes where the later ones are.
    SwfTimeline many;
    for (std::uint8_t id = 1; id <= 20; ++id)
        many.DefineSound(id, kPcm8, 300, Pattern(300, id));
    many.End();
    // Eight 0xFF bytes overwrite the data at 7 tenths of the zlib movie and 9 tenths of the LZMA
    // one. For a 1000-byte zlib file, that is bytes 700 to 707.
    const std::pair<Bytes, std::size_t> damages[] = {
        {test::BuildSwf(many, {.compressed = true}), 7}, {test::BuildZws(many), 9}};
    // The binding copies each pair, so `damaged` can be overwritten without touching the array.
    for (auto [damaged, tenths] : damages) {
        // The trace shows the first signature byte, which tells the two kinds apart in a failure
        // message.
        SCOPED_TRACE(damaged[0]);
        std::fill_n(
            damaged.begin() + static_cast<std::ptrdiff_t>(damaged.size() * tenths / 10), 8, 0xFF);
        TempFolder folder;
        const ConversionResult result = Convert(folder.WriteFile("intro.swf", damaged));
        // Where decompression stops is not fixed, so only bounds are checked: at least one sound
        // is saved before the damage, but not all twenty.
        ASSERT_EQ(result.status, ConversionStatus::Partial);
        EXPECT_GE(result.outputs.size(), 1u);
        EXPECT_LT(result.outputs.size(), 20u);
        ASSERT_EQ(result.warnings.size(), 1u);
        const std::string& warning = result.warnings[0];
        EXPECT_EQ(warning.rfind("the compressed data is damaged at byte ", 0), 0u) << warning;
        EXPECT_NE(warning.find(" of the uncompressed movie" + missing), std::string::npos)
            << warning;
    }
}

// A movie of thousands of sounds of a codec that yields no file says so a
// hundred times, then how many more there were.
TEST(ConversionResultTest, WarningsAreBounded)
{
    SwfTimeline tags;
    // A thousand sounds in format 15, none of which yields a file, so each one would produce its
    // own warning.
    for (std::uint16_t id = 1; id <= 1000; ++id)
        tags.DefineSound(id, {15, 1, true, false}, 10, {1, 2});
    TempFolder folder;
    const ConversionResult result =
        Convert(folder.WriteFile("intro.swf", test::BuildSwf(tags.End())));
    ASSERT_TRUE(result.converted());
    // The result holds 100 named warnings plus one summary. The 1000 sounds minus the 100 named
    // leave 900, which are counted at index 100.
    ASSERT_EQ(result.warnings.size(), 101u);
    EXPECT_EQ(
        result.warnings[99], "sound 100: unsupported sound format 15 (device-specific), not saved");
    EXPECT_EQ(result.warnings[100], "900 more warnings left out");
}

} // namespace
} // namespace wavelory
