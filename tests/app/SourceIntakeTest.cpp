#include "app/SourceIntake.h"

#include "app/FolderSearch.h"
#include "app/Texts.h"
#include "core/common/FileSystem.h"
#include "tests/app/CellTexts.h"
#include "tests/app/FakeWindow.h"
#include "tests/app/SourceFixtures.h"
#include "tests/support/ArchiveFixtures.h"
#include "tests/support/LnkBuilder.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>
#include <utility>

namespace wavelory {
namespace {

using test::FakeSourceList;
using test::FakeUi;
using test::TempFolder;

// A Windows link to a file of this machine, through Wine's root drive.
test::Bytes LnkTo(const std::string& path)
{
    return test::LnkBuilder().LocalPath(test::OnDriveZ(path)).Build();
}

test::Bytes DesktopLinkTo(const std::string& path)
{
    const std::string text = "[Desktop Entry]\nType=Link\nName=x\nURL=file://" + path + "\n";
    return test::Bytes(text.begin(), text.end());
}

// A player's bytes and a movie of `sounds` sounds, 150 frames at 12 fps.
test::Bytes GameProjector(std::size_t sounds = 1)
{
    return test::Projector(test::Bytes(300, 0x90), test::PcmSwf(sounds, 150, 12));
}

std::vector<std::string> Names(const std::vector<std::string>& paths)
{
    std::vector<std::string> names;
    for (const std::string& path : paths)
        names.push_back(files::FileName(path));
    return names;
}

class SourceIntakeTest : public testing::Test {
protected:
    SourceIntake Intake() { return SourceIntake(sources, sourceList, ui); }
    std::string Folder(const std::string& name) const
    {
        std::filesystem::create_directories(folder / name);
        return folder / name;
    }

    TempFolder folder;
    SourceCollection sources;
    FakeSourceList sourceList;
    FakeUi ui;
};

TEST_F(SourceIntakeTest, AcceptedFilesBecomeRowsAndEveryFailureIsListedOnce)
{
    const std::string movie = folder.WriteFile("Movie.SWF", test::PcmSwf(1, 150, 12));
    const std::string video = folder.WriteFile("clip.flv", test::PcmFlv());
    const std::string fake = folder.WriteFile("fake.swf", {'n', 'o', 'p', 'e'});
    const std::string text = folder.WriteFile("notes.txt", test::PcmSwf(1));
    const std::string missing = folder / "gone.flv";

    Intake().addPaths({movie, fake, video, text, movie, missing});

    ASSERT_EQ(sources.size(), 2u);
    EXPECT_EQ(sources[0]->kind, SourceKind::Swf);
    EXPECT_EQ(sources[1]->kind, SourceKind::Flv);
    ASSERT_EQ(sourceList.rows.size(), 2u);
    using Texts = std::array<std::string, kSourceColumnCount>;
    EXPECT_EQ(test::TextsOf(sourceList.rows[0].cells),
        Texts({"1", "Movie.SWF", "", "10", "500 x 400", "00:12", "12 Hz", "150", movie}));
    EXPECT_EQ(test::TextsOf(sourceList.rows[1].cells),
        Texts({"2", "clip.flv", "", "1", "", "00:00", "", "", video}));
    // Each row names its source by an id of its own.
    EXPECT_NE(sources[0]->id, 0u);
    EXPECT_LT(sources[0]->id, sources[1]->id);
    EXPECT_EQ(sourceList.rows[0].sourceId, sources[0]->id);
    EXPECT_EQ(sourceList.rows[1].sourceId, sources[1]->id);

    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
        "Failed to load the following files.\n\n" + fake + ": not a SWF movie\n" + text +
            ": not a .swf or .flv file\n" + missing + ": no such file\n");
    EXPECT_EQ(ui.messages[0].icon, MessageIcon::Exclamation);
    EXPECT_EQ(ui.adding.captions.back(), "Adding file 6 of 6...");
    EXPECT_EQ(ui.adding.closed, 1u);
    EXPECT_TRUE(ui.mainWindowEnabled);
    EXPECT_EQ(ui.disabledCount, 1);
}

// A video's row shows its length, from its metadata or else from the span of
// its tags' timestamps, and its size and frame rate where the metadata has
// them; a video's metadata counts no frames. What damage hides stays blank.
TEST_F(SourceIntakeTest, VideoRowsShowWhatTheMetadataAndTheLastTagTell)
{
    using test::Amf0Number;
    using test::Amf0Property;
    const test::SoundFormat pcm{3, 2, true, false};
    const auto video = [&](const std::vector<test::Bytes>& metadata, std::uint32_t firstAt,
                           std::uint32_t lastAt) {
        test::FlvBuilder flv;
        flv.At(firstAt);
        if (!metadata.empty())
            flv.Tag(test::kFlvScript, test::OnMetaData(metadata));
        return flv.Audio(pcm, test::PcmSamples(100)).Video(40).At(lastAt).Video(30).bytes();
    };
    const test::Bytes described = video(
        {Amf0Property("duration", Amf0Number(600.9)), Amf0Property("width", Amf0Number(640)),
            Amf0Property("height", Amf0Number(360)), Amf0Property("framerate", Amf0Number(29.97))},
        0, 7000);
    test::Bytes cut = video({}, 0, 125000);
    cut.resize(cut.size() - 10);
    // The size field at the end points into the last tag's data.
    test::Bytes wrongEnd = video({}, 0, 125000);
    wrongEnd.back() = 40;
    const struct {
        const char* name;
        test::Bytes bytes;
        std::array<std::string, 4> texts; // Dimension, Length, Rate, Frames
    } cases[] = {
        {"described.flv", described, {"640 x 360", "10:00", "30 Hz", ""}},
        {"bare.flv", video({}, 0, 125000), {"", "02:05", "", ""}},
        {"late_start.flv", video({}, 5000, 65000), {"", "01:00", "", ""}},
        {"no_duration.flv",
            video(
                {Amf0Property("duration", Amf0Number(0)), Amf0Property("framerate", Amf0Number(25)),
                    Amf0Property("width", Amf0Number(1e300)),
                    Amf0Property("height", Amf0Number(480))},
                0, 61000),
            {"", "01:01", "25 Hz", ""}},
        {"cut.flv", cut, {"", "", "", ""}},
        {"wrong_end.flv", wrongEnd, {"", "", "", ""}},
    };
    std::vector<std::string> paths;
    for (const auto& c : cases)
        paths.push_back(folder.WriteFile(c.name, c.bytes));
    Intake().addPaths(paths);

    ASSERT_EQ(sourceList.rows.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const SourceRowTexts& row = sourceList.rows[i].cells;
        EXPECT_EQ((std::array<std::string, 4>{row[kSourceDimension].text, row[kSourceLength].text,
                      row[kSourceRate].text, row[kSourceFrames].text}),
            cases[i].texts)
            << cases[i].name;
        EXPECT_EQ(row[kSourceVersion].text, "1");
    }
    // They sort as a movie's cells do: by width, whole seconds and Hz.
    EXPECT_EQ(sourceList.rows[0].cells[kSourceDimension].value, SortValue(std::int64_t{640}));
    EXPECT_EQ(sourceList.rows[0].cells[kSourceLength].value, SortValue(std::int64_t{600}));
    EXPECT_EQ(sourceList.rows[0].cells[kSourceRate].value, SortValue(std::int64_t{30}));
    EXPECT_EQ(sourceList.rows[4].cells[kSourceLength].value, SortValue());
}

// A front end told of each refusal reports it itself, once: no message
// lists them again.
// Rows just added show and the first of them is selected, wherever the
// list was scrolled and whatever was selected before.
TEST_F(SourceIntakeTest, NewRowsAreRevealedAndTheFirstSelected)
{
    const std::string a = folder.WriteFile("a.swf", test::PcmSwf(1));
    const std::string b = folder.WriteFile("b.swf", test::PcmSwf(1));
    const std::string c = folder.WriteFile("c.flv", test::PcmFlv());
    const std::string bad = folder.WriteFile("bad.swf", {'n', 'o'});
    Intake().addPaths({a});
    EXPECT_EQ(sourceList.revealed, (std::pair<std::size_t, std::size_t>{0, 0}));
    Intake().addPaths({bad, b, a, c});
    EXPECT_EQ(sourceList.revealed, (std::pair<std::size_t, std::size_t>{1, 2}));
    EXPECT_EQ(sourceList.selected, 1);
}

TEST_F(SourceIntakeTest, ARejectedHandlerIsToldInPlaceOfTheMessage)
{
    const std::string movie = folder.WriteFile("a.swf", test::PcmSwf(1));
    const std::string fake = folder.WriteFile("fake.swf", {'n', 'o'});
    const std::string text = folder.WriteFile("notes.txt", {});
    std::vector<std::string> told;
    SourceIntake intake = Intake();
    intake.setRejected([&](const std::string& path, const std::string& reason) {
        told.push_back(files::FileName(path) + ": " + reason);
    });
    intake.addPaths({fake, movie, text});
    EXPECT_EQ(sources.size(), 1u);
    EXPECT_EQ(told,
        std::vector<std::string>(
            {"fake.swf: not a SWF movie", "notes.txt: not a .swf or .flv file"}));
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(SourceIntakeTest, DuplicatesAreSkippedWithoutAWord)
{
    const std::string movie = folder.WriteFile("a.swf", test::PcmSwf(1));
    Intake().addPaths({movie});
    sourceList.selected = -1;
    Intake().addPaths({movie, movie});
    // Nothing new: nothing selected or scrolled to.
    EXPECT_EQ(sourceList.selected, -1);
    EXPECT_EQ(sources.size(), 1u);
    EXPECT_TRUE(ui.messages.empty());
    // Paths compare as the platform compares them: exactly, here.
    const std::string upper = folder.WriteFile("A.swf", test::PcmSwf(1));
    EXPECT_TRUE(Intake().addSource(upper));
    EXPECT_EQ(sources.size(), 2u);
}

TEST_F(SourceIntakeTest, CancelAfterTheThirdOfTenDropsTheRestSilently)
{
    std::vector<std::string> paths;
    for (int i = 0; i < 10; ++i)
        paths.push_back(folder.WriteFile(std::to_string(i) + ".swf", test::PcmSwf(0)));
    paths[1] = folder.WriteFile("broken.swf", {'C', 'W', 'S', 6});
    ui.cancelAfterAddingSteps = 3;

    Intake().addPaths(paths);

    EXPECT_EQ(
        Names({sources[0]->path, sources[1]->path}), std::vector<std::string>({"0.swf", "2.swf"}));
    EXPECT_EQ(sources.size(), 2u);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, texts::FailedToLoad(paths[1] + ": not a SWF movie\n"));
}

TEST_F(SourceIntakeTest, FolderSearchTakesEachFolderInTurnWithItsShortcutsLast)
{
    const std::string root = Folder("tree");
    const std::string elsewhere = Folder("elsewhere");
    const std::string target = folder.WriteFile("elsewhere/d.swf", test::PcmSwf(0));
    folder.WriteFile("tree/c.lnk", LnkTo(target));
    folder.WriteFile("tree/b.flv", test::PcmFlv());
    folder.WriteFile("tree/a.swf", test::PcmSwf(0));
    Folder("tree/sub");
    folder.WriteFile("tree/sub/e.swf", test::PcmSwf(0));
    folder.WriteFile("tree/sub/f.desktop", DesktopLinkTo(folder / "elsewhere/g.flv"));
    folder.WriteFile("tree/sub/readme.txt", {});
    // A link to a shortcut is one level too many for a folder search.
    folder.WriteFile("elsewhere/h.lnk", LnkTo(target));
    folder.WriteFile("tree/sub/to_h.lnk", LnkTo(elsewhere + "/h.lnk"));
    // A link back to the root must not make the search go round.
    std::filesystem::create_directory_symlink(root, folder / "tree/sub/loop");

    std::vector<std::string> paths;
    searchFolder(paths, root);
    EXPECT_EQ(
        Names(paths), std::vector<std::string>({"a.swf", "b.flv", "d.swf", "e.swf", "g.flv"}));

    Intake().addFolder(root);
    EXPECT_EQ(ui.adding.captions.front(), texts::kSearchingFiles);
    EXPECT_EQ(sources.size(), 4u) << "g.flv does not exist and is reported";
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, texts::FailedToLoad(folder / "elsewhere/g.flv: no such file\n"));
    EXPECT_EQ(ui.waitDepth, 0);
}

// Names as Windows lists them: letters without regard to case, so that "_"
// and "[" come after every letter; names equal but for case by their bytes.
TEST(FileNameOrderTest, ComparesNamesAsNtfsListsThem)
{
    const struct {
        const char* before;
        const char* after;
    } cases[] = {
        {"a.swf", "B.swf"}, {"B.swf", "c.swf"}, {"a.swf", "_a.swf"}, {"Z.swf", "[1].swf"},
        {"A.swf", "a.swf"}, // equal folded: the bytes decide
        {"ab.swf", "AC.swf"}, {"a.swf", "a1.swf"},
        {"intro10.swf", "intro2.swf"}, // no number sense: character by character
        {"z.swf", "\xC3\xA9.swf"}, // é folds to É, after Z
        {"\xC3\x89.swf", "\xC3\xA9.swf"}, // É and é: the bytes decide
        {"\xC3\xA9_a.swf", "\xC3\x89_b.swf"},
        {"\xD0\xB0.swf", "\xD0\x91.swf"}, // Cyrillic а before Б
        {"\xE4\xB8\xAD.swf", "\xFF.swf"}, // a byte that is not UTF-8 comes last
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(FileNameBefore(c.before, c.after)) << c.before << " < " << c.after;
        EXPECT_FALSE(FileNameBefore(c.after, c.before)) << c.after << " > " << c.before;
    }
    EXPECT_FALSE(FileNameBefore("a.swf", "a.swf"));
}

// The order does not depend on the order the file system keeps, which on
// most Linux file systems follows a hash of the names.
TEST_F(SourceIntakeTest, FolderSearchTakesEachGroupAndSubfolderInNameOrder)
{
    const std::string root = Folder("tree");
    const std::vector<std::string> names = {"b.swf", "A.swf", "_c.swf", "C.swf", "a2.swf",
        "a10.swf", "B.FLV", "a.flv", "y.lnk", "x.desktop"};
    for (const std::string& name : names) {
        if (name == "y.lnk")
            folder.WriteFile("tree/y.lnk", LnkTo(folder / "elsewhere/t1.swf"));
        else if (name == "x.desktop")
            folder.WriteFile("tree/x.desktop", DesktopLinkTo(folder / "elsewhere/t2.flv"));
        else
            folder.WriteFile("tree/" + name, {});
    }
    for (const char* sub : {"sub_b", "Sub_a", "sub_C"}) {
        Folder(std::string("tree/") + sub);
        folder.WriteFile(std::string("tree/") + sub + "/m.swf", {});
    }

    std::vector<std::string> paths;
    searchFolder(paths, root);
    std::vector<std::string> relative;
    for (const std::string& path : paths)
        relative.push_back(std::filesystem::path(path).lexically_relative(folder.path()).string());
    EXPECT_EQ(relative,
        std::vector<std::string>({"tree/A.swf", "tree/a10.swf", "tree/a2.swf", "tree/b.swf",
            "tree/C.swf", "tree/_c.swf", "tree/a.flv", "tree/B.FLV", "elsewhere/t2.flv",
            "elsewhere/t1.swf", "tree/Sub_a/m.swf", "tree/sub_b/m.swf", "tree/sub_C/m.swf"}));
}

// Projectors and archives follow the FLV files, together in name order;
// an .exe without a trailer, a projector named as text and a folder named
// as an archive are none.
TEST_F(SourceIntakeTest, FolderSearchTakesProjectorsAndArchivesAfterTheVideos)
{
    const std::string root = Folder("tree");
    folder.WriteFile("tree/b.swf", test::PcmSwf(0));
    folder.WriteFile("tree/a.flv", test::PcmFlv());
    folder.WriteFile("tree/pack.zip", {});
    folder.WriteFile("tree/noext", GameProjector());
    folder.WriteFile("tree/game.exe", GameProjector());
    folder.WriteFile("tree/setup.exe", test::Bytes(300, 0x90));
    folder.WriteFile("tree/readme", test::Bytes(300, 0x90));
    folder.WriteFile("tree/readme.txt", GameProjector());
    Folder("elsewhere");
    const std::string linked = folder.WriteFile("elsewhere/more.7z", {});
    folder.WriteFile("tree/more.lnk", LnkTo(linked));
    Folder("tree/old.zip");
    folder.WriteFile("tree/old.zip/c.swf", test::PcmSwf(0));

    std::vector<std::string> paths;
    searchFolder(paths, root);
    std::vector<std::string> relative;
    for (const std::string& path : paths)
        relative.push_back(std::filesystem::path(path).lexically_relative(folder.path()).string());
    EXPECT_EQ(relative,
        std::vector<std::string>({"tree/b.swf", "tree/a.flv", "tree/game.exe", "tree/noext",
            "tree/pack.zip", "elsewhere/more.7z", "tree/old.zip/c.swf"}));

    paths.clear();
    collectDroppedPaths(paths,
        {root + "/setup.exe", root + "/noext", root + "/more.lnk", root + "/readme",
            root + "/pack.zip"});
    EXPECT_EQ(Names(paths), std::vector<std::string>({"noext", "more.7z", "pack.zip"}));
}

// Each movie and video of an archive is a row of its own, named by the
// archive and the inner path; the entries that cannot be added are told by
// that name with their reason, and an archive that cannot be read with the
// archive's.
TEST_F(SourceIntakeTest, ArchivesListEachMovieInsideAndProjectorsTheirMovie)
{
    const std::string root = Folder("tree");
    const std::string game = folder.WriteFile("tree/game.exe", GameProjector(2));
    const std::string pack = root + "/pack.zip";
    ASSERT_TRUE(test::WriteArchive(pack, test::ArchiveFormat::Zip,
        {{"intro.swf", test::PcmSwf(1)}, {"docs/readme.txt", test::BytesOf("text")},
            {"../evil.swf", test::PcmSwf(1)}, {"games/", {}, 0, true},
            {"games/intro.swf", test::PcmSwf(2, 150, 12)}, {"games/clip", test::PcmFlv()},
            {"fake.swf", test::BytesOf("nope")}}));
    const std::string more = root + "/more.7z";
    ASSERT_TRUE(
        test::WriteArchive(more, test::ArchiveFormat::SevenZip, {{"a/b.flv", test::PcmFlv()}}));
    const std::string broken = folder.WriteFile("tree/broken.tgz", test::BytesOf("not gzip"));

    Intake().addFolder(root);

    const struct {
        std::string file;
        std::string path;
        SourceKind kind;
        std::string entry; // empty for a file of its own
    } expected[] = {
        {"game.exe", game, SourceKind::Swf, ""},
        {"more.7z \u203A a/b.flv", more + " \u203A a/b.flv", SourceKind::Flv, "a/b.flv"},
        {"pack.zip \u203A intro.swf", pack + " \u203A intro.swf", SourceKind::Swf, "intro.swf"},
        {"pack.zip \u203A games/intro.swf", pack + " \u203A games/intro.swf", SourceKind::Swf,
            "games/intro.swf"},
        {"pack.zip \u203A games/clip", pack + " \u203A games/clip", SourceKind::Flv, "games/clip"},
    };
    ASSERT_EQ(sources.size(), std::size(expected));
    ASSERT_EQ(sourceList.rows.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const SourceRowTexts& row = sourceList.rows[i].cells;
        EXPECT_EQ(row[kSourceFile].text, expected[i].file);
        EXPECT_EQ(row[kSourcePath].text, expected[i].path);
        EXPECT_EQ(row[kSourceNumber].text, std::to_string(i + 1));
        EXPECT_EQ(sources[i]->kind, expected[i].kind) << expected[i].file;
        EXPECT_EQ(sources[i]->entry ? sources[i]->entry->path : "", expected[i].entry);
        EXPECT_EQ(sources[i]->path, i == 0 ? game : i == 1 ? more : pack);
    }
    // The details are those of the movie inside.
    for (const std::size_t i : {std::size_t{0}, std::size_t{3}}) {
        const SourceRowTexts& row = sourceList.rows[i].cells;
        EXPECT_EQ((std::array<std::string, 3>{
                      row[kSourceLength].text, row[kSourceRate].text, row[kSourceFrames].text}),
            (std::array<std::string, 3>{"00:12", "12 Hz", "150"}))
            << expected[i].file;
    }

    ASSERT_EQ(ui.messages.size(), 1u);
    const std::string refused = pack +
        " \u203A ../evil.swf: the entry's path leaves the archive\n" + pack +
        " \u203A fake.swf: not a SWF movie\n";
    const std::string text = ui.messages[0].text;
    const std::string unreadable = texts::FailedToLoad(broken + ": cannot read the archive: ");
    EXPECT_EQ(text.substr(0, unreadable.size()), unreadable) << text;
    EXPECT_TRUE(text.ends_with("\n" + refused)) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5) << text;

    // Added again, what is listed is skipped; what could not be added is
    // told again, as a broken file is.
    ui.messages.clear();
    Intake().addPaths({pack, game, more});
    EXPECT_TRUE(Intake().addSource(more));
    EXPECT_EQ(sources.size(), std::size(expected));
    EXPECT_EQ(sourceList.rows.size(), std::size(expected));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, texts::FailedToLoad(refused));
}

TEST_F(SourceIntakeTest, DropsFollowShortcutChainsButNotForever)
{
    const std::string video = folder.WriteFile("v.flv", test::PcmFlv());
    const std::string first = folder.WriteFile("first.lnk", LnkTo(video));
    const std::string second = folder.WriteFile("second.desktop", DesktopLinkTo(first));
    const std::string self = folder / "self.lnk";
    folder.WriteFile("self.lnk", LnkTo(self));
    // A chain one link longer than followed.
    std::string chain = folder.WriteFile("movie.swf", test::PcmSwf(0));
    for (int i = 0; i <= kShortcutChainLimit; ++i)
        chain = folder.WriteFile("chain" + std::to_string(i) + ".lnk", LnkTo(chain));
    const std::string other = folder.WriteFile("other.txt", {});
    const std::string dropped = Folder("dropped");
    folder.WriteFile("dropped/x.swf", test::PcmSwf(0));

    std::vector<std::string> paths;
    collectDroppedPaths(paths, {second, self, chain, other, dropped, video});
    EXPECT_EQ(paths, std::vector<std::string>({video, dropped + "/x.swf", video}));

    Intake().addDropped({second, self, dropped});
    EXPECT_EQ(sources.size(), 2u);
    EXPECT_TRUE(ui.messages.empty());
}

// A folder that cannot be listed, at any depth and the root too, is told
// with the system's reason and searched no further; the window lists it
// with the files that could not be added.
TEST_F(SourceIntakeTest, FoldersThatCannotBeReadAreReported)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every folder";
    const std::string root = Folder("tree");
    folder.WriteFile("tree/a.swf", test::PcmSwf(0));
    const std::string locked = Folder("tree/locked");
    folder.WriteFile("tree/locked/x.swf", test::PcmSwf(0));
    const std::string deep = Folder("tree/open/deep");
    folder.WriteFile("tree/open/b.swf", test::PcmSwf(0));
    folder.WriteFile("tree/open/deep/c.swf", test::PcmSwf(0));
    // Locked last, unlocked whatever happens, so the folder can be removed.
    struct Unlock {
        std::vector<std::string> folders;
        ~Unlock()
        {
            for (const std::string& each : folders)
                std::filesystem::permissions(each, std::filesystem::perms::owner_all);
        }
    } unlock{{locked, deep}};
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    std::filesystem::permissions(deep, std::filesystem::perms::none);
    const std::string denied = "cannot read the folder: Permission denied";

    std::vector<std::string> paths;
    std::vector<std::pair<std::string, std::string>> unreadable;
    const UnreadableFolder tell = [&](const std::string& path, const std::string& reason) {
        unreadable.emplace_back(path, reason);
    };
    searchFolder(paths, root, tell);
    EXPECT_EQ(Names(paths), std::vector<std::string>({"a.swf", "b.swf"}));
    EXPECT_EQ(unreadable,
        (std::vector<std::pair<std::string, std::string>>{{locked, denied}, {deep, denied}}));

    paths.clear();
    unreadable.clear();
    collectDroppedPaths(paths, {locked, root + "/a.swf"}, tell);
    EXPECT_EQ(Names(paths), std::vector<std::string>({"a.swf"}));
    EXPECT_EQ(unreadable, (std::vector<std::pair<std::string, std::string>>{{locked, denied}}));

    Intake().addFolder(root);
    EXPECT_EQ(sources.size(), 2u);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
        texts::FailedToLoad(locked + ": " + denied + "\n" + deep + ": " + denied + "\n"));

    // Each told to a handler instead, the dropped folder among them.
    std::vector<std::pair<std::string, std::string>> rejected;
    SourceIntake intake = Intake();
    intake.setRejected([&](const std::string& path, const std::string& reason) {
        rejected.emplace_back(path, reason);
    });
    intake.addDropped({locked});
    EXPECT_EQ(rejected, (std::vector<std::pair<std::string, std::string>>{{locked, denied}}));
    EXPECT_EQ(ui.messages.size(), 1u);
}

} // namespace
} // namespace wavelory
