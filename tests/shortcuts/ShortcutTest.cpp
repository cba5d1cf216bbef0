/*
 * Checks the shortcut reader: IsShortcutPath, which the tests expect to judge a name by its last
 * extension alone, and resolveShortcut, which reads a .lnk or .desktop file and returns a local
 * target path or nothing. Links are built in memory with LnkBuilder and written into a TempFolder,
 * so each case reads a real file.
 */
#include "app/shortcuts/Shortcut.h"

#include "core/common/FileSystem.h"
#include "tests/support/LnkBuilder.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace wavelory {
namespace {

using test::Bytes;
using test::LnkBuilder;
using test::TempFolder;

Bytes Text(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

TEST(ShortcutTest, RecognizesShortcutNames)
{
    EXPECT_TRUE(IsShortcutPath("/a/intro.lnk"));
    // Extension matching ignores case, since both the uppercase LNK and the mixed-case Desktop
    // pass.
    EXPECT_TRUE(IsShortcutPath("C:\\INTRO.LNK"));
    EXPECT_TRUE(IsShortcutPath("/a/intro.Desktop"));
    EXPECT_FALSE(IsShortcutPath("/a/intro.swf"));
    // Only the last extension counts, and a name that merely equals an extension is no shortcut.
    EXPECT_FALSE(IsShortcutPath("/a/intro.lnk.swf"));
    EXPECT_FALSE(IsShortcutPath("/a/lnk"));
    EXPECT_FALSE(IsShortcutPath(""));
}

TEST(ShortcutTest, LinkPathsAreMappedToThisMachine)
{
    TempFolder folder;
    const struct {
        std::u16string stored;
        std::optional<std::string> mapped;
    } cases[] = {
        {u"Z:\\home\\ann\\a.swf", "/home/ann/a.swf"},
        {u"z:\\a.swf", "/a.swf"},
        {u"Z:\\", "/"},
        {u"/home/ann/a\\b.swf", "/home/ann/a/b.swf"},
        // Other drives have no place here: not a path below the working folder.
        {u"C:\\Music\\a.swf", std::nullopt},
    };
    // Drive Z maps to the root whatever its case, and backslashes inside a stored Unix-style path
    // become slashes.
    for (const auto& c : cases) {
        // Every case writes the same link name, so the expected result labels any failure.
        SCOPED_TRACE(c.mapped.value_or("nothing"));
        const std::string link =
            folder.WriteFile("a.lnk", LnkBuilder().LocalPath(c.stored).Build());
        EXPECT_EQ(resolveShortcut(link), c.mapped);
    }

    // The target name mixes accented and CJK characters, which must come back unchanged as the
    // real file's path.
    const std::string target = folder.WriteFile("\u00e9t\u00e9 \u65e5.swf", {});
    const std::string link = folder.WriteFile("b.lnk",
        LnkBuilder()
            .LocalPath(test::OnDriveZ(folder.path()) + u"\\\u00e9t\u00e9 \u65e5.swf", {}, true)
            .Build());
    EXPECT_EQ(resolveShortcut(link), target);
}

TEST(ShortcutTest, RelativePathStandsInForAMissingLocalPath)
{
    TempFolder folder;
    ASSERT_TRUE(files::CreateFolder(folder / "links"));
    ASSERT_TRUE(files::CreateFolder(folder / "music"));
    const std::string moved = folder.WriteFile("music/a.swf", {});
    const std::string other = folder.WriteFile("b.swf", {});

    // Made on another machine: its local path means nothing here.
    const std::string foreign = folder.WriteFile("links/a.lnk",
        LnkBuilder().LocalPath(u"C:\\Music\\a.swf").RelativePath(u"..\\music\\a.swf").Build());
    // Drive C has no mapping here, so the relative path, taken from the link's own folder, finds
    // music/a.swf.
    EXPECT_EQ(resolveShortcut(foreign), moved);

    // An existing local path beats the relative one.
    const std::string local = folder.WriteFile("links/b.lnk",
        LnkBuilder().LocalPath(test::OnDriveZ(other)).RelativePath(u"..\\music\\a.swf").Build());
    EXPECT_EQ(resolveShortcut(local), other);

    // Neither exists: the relative path is the better guess to report.
    const std::string lost = folder.WriteFile("links/c.lnk",
        LnkBuilder().LocalPath(u"C:\\Music\\c.swf").RelativePath(u".\\c.swf").Build());
    // The relative path resolves against links/, so links/c.swf is reported although no such file
    // exists.
    EXPECT_EQ(resolveShortcut(lost), folder / "links/c.swf");

    const std::string relativeOnly =
        folder.WriteFile("links/d.lnk", LnkBuilder().RelativePath(u"..\\b.swf").Build());
    EXPECT_EQ(resolveShortcut(relativeOnly), other);
}

TEST(ShortcutTest, DesktopEntriesGiveTheirFilePath)
{
    TempFolder folder;
    const std::string link = folder.WriteFile(
        "a.desktop", Text("[Desktop Entry]\nType=Link\nURL=file:///srv/a%20b.flv\n"));
    // The file URL loses its scheme and %20 decodes to a space.
    EXPECT_EQ(resolveShortcut(link), "/srv/a b.flv");

    const std::string app =
        folder.WriteFile("b.desktop", Text("[Desktop Entry]\nType=Application\nExec=x\n"));
    // Only a link entry yields a path; an application entry gives nothing.
    EXPECT_FALSE(resolveShortcut(app).has_value());
}

TEST(ShortcutTest, RefusesWhatIsNoReadableShortcut)
{
    TempFolder folder;
    const Bytes link = LnkBuilder().LocalPath(u"Z:\\a.swf").Build();

    // Padding after the link leaves it valid, so only the size can refuse it.
    Bytes largest = link;
    // A file of exactly kMaxShortcutFileSize bytes is still read; the single byte added below
    // makes it refused.
    largest.resize(kMaxShortcutFileSize, 0);
    EXPECT_EQ(resolveShortcut(folder.WriteFile("largest.lnk", largest)), "/a.swf");
    largest.push_back(0);
    EXPECT_FALSE(resolveShortcut(folder.WriteFile("huge.lnk", largest)).has_value());

    // A missing file, a folder with a shortcut name and a wrong extension all give nothing.
    EXPECT_FALSE(resolveShortcut(folder / "missing.lnk").has_value());
    ASSERT_TRUE(files::CreateFolder(folder / "x.lnk"));
    EXPECT_FALSE(resolveShortcut(folder / "x.lnk").has_value());
    EXPECT_FALSE(resolveShortcut(folder.WriteFile("a.txt", link)).has_value());
    EXPECT_FALSE(resolveShortcut(folder.WriteFile("text.lnk", Text("[Desktop Entry]\n"))));
    // The kinds are told by extension, not by content.
    EXPECT_FALSE(resolveShortcut(folder.WriteFile("lnk.desktop", link)).has_value());
}

} // namespace
} // namespace wavelory
