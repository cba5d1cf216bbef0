/*
 * Checks the files helpers on real files in a temporary folder. It covers moves and copies that
 * refuse to replace unless asked, folder creation and kind tests, case-insensitive name patterns
 * and folder listing, and path splitting. It also checks where the documents and program folders
 * are found. ScopedEnvironment lets the documents test set HOME and the XDG variables, and it puts
 * every one back when it ends.
 */
#include "core/common/FileSystem.h"

#include "tests/support/TempFolder.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace wavelory {
namespace {

using test::ReadWholeFile;
using test::TempFolder;

TEST(FileSystemTest, MoveAndCopyNeverReplaceUnlessAsked)
{
    TempFolder folder;
    const std::string a = folder.WriteFile("a.mp3", {1});
    const std::string b = folder.WriteFile("b.mp3", {2});

    // The target exists, so the move fails and leaves both files as they were.
    EXPECT_FALSE(files::Move(a, b));
    EXPECT_EQ(ReadWholeFile(a), std::vector<std::uint8_t>{1});
    EXPECT_EQ(ReadWholeFile(b), std::vector<std::uint8_t>{2});

    EXPECT_FALSE(files::Copy(a, b, false));
    EXPECT_EQ(ReadWholeFile(b), std::vector<std::uint8_t>{2});
    // Only the replace flag lets Copy write over b, which then holds a's byte.
    EXPECT_TRUE(files::Copy(a, b, true));
    EXPECT_EQ(ReadWholeFile(b), std::vector<std::uint8_t>{1});

    const std::string c = folder / "c.mp3";
    EXPECT_TRUE(files::Move(a, c));
    EXPECT_FALSE(files::Exists(a));
    EXPECT_EQ(ReadWholeFile(c), std::vector<std::uint8_t>{1});
    // A missing source fails without making the target.
    EXPECT_FALSE(files::Move(folder / "missing", folder / "d.mp3"));
    EXPECT_FALSE(files::Exists(folder / "d.mp3"));

    EXPECT_TRUE(files::Remove(c));
    // A second remove finds nothing and reports false.
    EXPECT_FALSE(files::Remove(c));
}

TEST(FileSystemTest, FoldersAndKinds)
{
    TempFolder folder;
    const std::string sub = folder / "SWF_MP3_Files";
    EXPECT_TRUE(files::CreateFolder(sub));
    EXPECT_TRUE(files::CreateFolder(sub)); // already there is fine
    EXPECT_FALSE(files::CreateFolder(folder / "a/b")); // one level only
    const std::string file = folder.WriteFile("f", {});
    // A file already holding the name is not taken as the folder.
    EXPECT_FALSE(files::CreateFolder(file));

    EXPECT_TRUE(files::IsFolder(sub));
    EXPECT_FALSE(files::IsRegularFile(sub));
    EXPECT_TRUE(files::IsRegularFile(file));
    EXPECT_TRUE(files::Exists(sub) && files::Exists(file));
    EXPECT_FALSE(files::Exists(folder / "missing"));
    EXPECT_FALSE(files::Exists(""));
}

TEST(FileSystemTest, PatternsIgnoreCase)
{
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    };
    // A star matches any run, empty included, and a question mark exactly one character. The name
    // must match whole, so intro.swf.txt fails. The last two cases need the stars to give back
    // characters they took, and the run of a's with no b must fail.
    const Case cases[] = {
        {"intro.swf", "*.swf", true},
        {"INTRO.SWF", "*.swf", true},
        {"intro.swf.txt", "*.swf", false},
        {"a.flv", "*.swf", false},
        {".swf", "*.swf", true},
        {"x", "*", true},
        {"", "*", true},
        {"ab", "a?", true},
        {"a", "a?", false},
        {"a.b.c", "*.*.c", true},
        {"aaaaaaaaaaaaaaaaab", "*a*a*a*a*b", true},
        {"aaaaaaaaaaaaaaaaaa", "*a*a*a*a*b", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(files::MatchesPattern(c.name, c.pattern), c.matches)
            << c.name << " ~ " << c.pattern;

    TempFolder folder;
    folder.WriteFile("one.swf", {});
    folder.WriteFile("TWO.SWF", {});
    folder.WriteFile("three.flv", {});
    files::CreateFolder(folder / "dir.swf");
    // The listing matches folders too, flagged true. The sort fixes the order, and uppercase
    // TWO.SWF sorts before the lowercase names.
    std::vector<files::FolderEntry> entries = files::ListFolder(folder.path(), "*.swf");
    std::sort(entries.begin(), entries.end(),
        [](const auto& a, const auto& b) { return a.path < b.path; });
    const std::vector<files::FolderEntry> expected = {
        {folder / "TWO.SWF", false}, {folder / "dir.swf", true}, {folder / "one.swf", false}};
    EXPECT_EQ(entries, expected);
    // A missing folder gives an empty list rather than an error.
    EXPECT_TRUE(files::ListFolder(folder / "missing", "*").empty());
}

TEST(FileSystemTest, PathPieces)
{
    EXPECT_TRUE(files::HasExtension("/a/Intro.SWF", ".swf"));
    EXPECT_TRUE(files::HasExtension("clip.flv", ".FLV"));
    // The dot is part of the extension, so clipflv has none.
    EXPECT_FALSE(files::HasExtension("clipflv", ".flv"));
    EXPECT_FALSE(files::HasExtension("v", ".flv"));
    EXPECT_EQ(files::FileStem("/a/b/intro.swf"), "intro");
    EXPECT_EQ(files::FileName("/a/b/intro.swf"), "intro.swf");
    EXPECT_EQ(files::ParentFolder("/a/b/intro.swf"), "/a/b");
    EXPECT_EQ(files::JoinPath("/a/b", "c.mp3"), "/a/b/c.mp3");
    EXPECT_TRUE(files::SamePath("/a/B.swf", "/a/B.swf"));
    EXPECT_FALSE(files::SamePath("/a/B.swf", "/a/b.swf")); // exact on this platform
}

// Sets environment variables for one test and restores them afterwards.
class ScopedEnvironment {
public:
    void Set(const char* name, const std::string& value)
    {
        Save(name);
        setenv(name, value.c_str(), 1);
    }
    void Unset(const char* name)
    {
        Save(name);
        unsetenv(name);
    }
    ~ScopedEnvironment()
    {
        // Restoring newest first lets the value saved by the first change win. After Unset then
        // Set of one name, the second save records it absent, and the first then brings back its
        // value from before the test.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->present)
                setenv(it->name, it->value.c_str(), 1);
            else
                unsetenv(it->name);
        }
    }

private:
    void Save(const char* name)
    {
        // getenv's pointer can change with the next setenv, so the value is copied into a string
        // now, and present tells an unset variable from an empty one.
        const char* old = std::getenv(name);
        saved_.push_back({name, old != nullptr, old != nullptr ? old : ""});
    }

    struct Saved {
        // Only the pointer is kept, so each name must outlive this object, as the string literals
        // passed here do.
        const char* name;
        bool present;
        std::string value;
    };
    std::vector<Saved> saved_;
};

TEST(FileSystemTest, DocumentsFolderFollowsTheDesktopsSettings)
{
    TempFolder home;
    ScopedEnvironment environment;
    // Pointing HOME at a temporary folder and clearing both XDG variables keeps the machine's own
    // settings out, so the config read is the one written under the new HOME.
    environment.Set("HOME", home.path());
    environment.Unset("XDG_DOCUMENTS_DIR");
    environment.Unset("XDG_CONFIG_HOME");

    // Nothing configured: ~/Documents, created.
    EXPECT_EQ(files::DocumentsFolder(), home / "Documents");
    EXPECT_TRUE(files::IsFolder(home / "Documents"));

    // The desktop's user-dirs.dirs, with $HOME expanded.
    files::CreateFolder(home / ".config");
    std::ofstream(home / ".config/user-dirs.dirs")
        << "# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n";
    EXPECT_EQ(files::DocumentsFolder(), home / "Dokumente");
    EXPECT_TRUE(files::IsFolder(home / "Dokumente"));

    // The environment wins.
    environment.Set("XDG_DOCUMENTS_DIR", home / "Docs");
    // The environment value is returned even though user-dirs.dirs names another folder.
    EXPECT_EQ(files::DocumentsFolder(), home / "Docs");
}

TEST(FileSystemTest, ProgramFolderHoldsTheRunningProgram)
{
    const std::string folder = files::ProgramFolder();
    ASSERT_FALSE(folder.empty());
    // This holds only when the test program is named common_tests, since its own file is looked
    // for in the folder.
    EXPECT_TRUE(files::IsRegularFile(files::JoinPath(folder, "common_tests")));
}

} // namespace
} // namespace wavelory
