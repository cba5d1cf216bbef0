/*
 * Checks PendingFile, which writes a file in a folder before it has a name. LinkAs then places it
 * under a name and never takes one in use, and ReplaceAs puts it over an old file in one step.
 * Each test runs for both methods: Best shows nothing in the folder where the file system keeps
 * unnamed files, and otherwise one hidden .wavelory-….part file appears. The tests also cover what
 * a drop, Discard or move leaves behind, the error numbers reported, and the permissions the
 * placed file gets.
 */
#include "core/common/PendingFile.h"

#include "tests/support/TempFolder.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wavelory {
namespace {

using test::ReadWholeFile;
using test::TempFolder;
using Bytes = std::vector<std::uint8_t>;
using LinkResult = PendingFile::LinkResult;
using Method = PendingFile::Method;

// Each behaviour below must hold for both ways of writing.
constexpr Method kMethods[] = {Method::Best, Method::NamedTemporary};

std::string MethodName(Method method)
{
    return method == Method::Best ? "best" : "named temporary";
}

// Whether this file system keeps files unnamed: then the best method shows
// nothing at all in the folder while writing.
bool UnnamedFilesWork(const std::string& folder)
{
    // Opens an unnamed file in the folder with O_TMPFILE. Success means Best is expected to leave
    // no entry while writing, and failure means the hidden temporary name is expected instead.
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool IsHiddenTemporary(const std::string& name)
{
    // Matches the hidden temporary name shown while writing when no unnamed file is used.
    return name.starts_with(".wavelory-") && name.ends_with(".part");
}

struct stat StatOf(const std::string& path)
{
    struct stat info { };
    // lstat looks at a link itself, not what it points to, and a failed call fails the test.
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info;
}

TEST(PendingFileTest, UnseenWhileWrittenThenLinkedWhole)
{
    const Bytes contents = {'R', 'I', 'F', 'F', 1, 2, 3};
    for (const Method method : kMethods) {
        SCOPED_TRACE(MethodName(method));
        TempFolder folder;
        {
            std::optional<PendingFile> pending = PendingFile::Create(folder.path(), method);
            ASSERT_TRUE(pending);
            EXPECT_TRUE(pending->IsPending());
            ASSERT_TRUE(pending->file().Write(contents.data(), 4));
            ASSERT_TRUE(pending->file().Write(contents.data() + 4, 3));

            const std::vector<std::string> whileWritten = folder.List();
            // Only Best on a file system with unnamed files leaves the folder empty; otherwise
            // exactly one hidden temporary must be there.
            if (method == Method::Best && UnnamedFilesWork(folder.path())) {
                EXPECT_TRUE(whileWritten.empty()) << testing::PrintToString(whileWritten);
            } else {
                ASSERT_EQ(whileWritten.size(), 1u);
                EXPECT_TRUE(IsHiddenTemporary(whileWritten[0])) << whileWritten[0];
            }

            ASSERT_EQ(pending->LinkAs(folder / "out.wav"), LinkResult::Linked);
            EXPECT_FALSE(pending->IsPending());
            EXPECT_EQ(folder.List(), std::vector<std::string>{"out.wav"});
            EXPECT_EQ(ReadWholeFile(folder / "out.wav"), contents);
            // One link means no temporary name is kept beside out.wav.
            EXPECT_EQ(StatOf(folder / "out.wav").st_nlink, 1u);
            // The file stays open, now under its name; it is placed only once.
            EXPECT_EQ(pending->file().Size(), contents.size());
            // A placed file cannot be placed again, even under a free name, and the result is
            // Failed, not NameTaken.
            EXPECT_EQ(pending->LinkAs(folder / "again.wav"), LinkResult::Failed);
        }
        // Destroying the placed object leaves the file and its bytes where they are.
        EXPECT_EQ(folder.List(), std::vector<std::string>{"out.wav"});
        EXPECT_EQ(ReadWholeFile(folder / "out.wav"), contents);
    }
}

TEST(PendingFileTest, NeverTakesANameThatIsTaken)
{
    for (const Method method : kMethods) {
        SCOPED_TRACE(MethodName(method));
        TempFolder folder;
        const Bytes theirs = {'m', 'i', 'n', 'e'};
        folder.WriteFile("file.mp3", theirs);
        // A dangling link and a folder must count as taken too, so the check can't rest on
        // following a link or opening an existing file.
        std::filesystem::create_symlink(folder / "nowhere", folder / "dangling.mp3");
        std::filesystem::create_directory(folder / "folder.mp3");

        std::optional<PendingFile> pending = PendingFile::Create(folder.path(), method);
        ASSERT_TRUE(pending);
        ASSERT_TRUE(pending->file().Write("ours", 4));
        for (const char* name : {"file.mp3", "dangling.mp3", "folder.mp3"}) {
            // Each refusal leaves the file pending and the taken names untouched: the checks after
            // the loop show the link still points nowhere and its target was never made.
            EXPECT_EQ(pending->LinkAs(folder / name), LinkResult::NameTaken) << name;
            EXPECT_TRUE(pending->IsPending());
        }
        EXPECT_EQ(ReadWholeFile(folder / "file.mp3"), theirs);
        EXPECT_EQ(std::filesystem::read_symlink(folder / "dangling.mp3"), folder / "nowhere");
        EXPECT_FALSE(std::filesystem::exists(folder / "nowhere"));
        EXPECT_TRUE(std::filesystem::is_empty(folder / "folder.mp3"));

        // The caller moves on to the next name.
        ASSERT_EQ(pending->LinkAs(folder / "next.mp3"), LinkResult::Linked);
        EXPECT_EQ(ReadWholeFile(folder / "next.mp3"), Bytes({'o', 'u', 'r', 's'}));
        pending.reset();
        // After the reset only the four names remain, so no temporary is left.
        EXPECT_EQ(folder.List(),
            std::vector<std::string>({"dangling.mp3", "file.mp3", "folder.mp3", "next.mp3"}));
    }
}

// ReplaceAs puts the file over the old one in one step: a hard link to the
// old file keeps the old bytes, and a symbolic link is replaced, not
// followed. A folder keeps its name and the file stays pending.
TEST(PendingFileTest, ReplacesAFileInOneStepAndNeverAFolder)
{
    for (const Method method : kMethods) {
        SCOPED_TRACE(MethodName(method));
        TempFolder folder;
        const std::string old = folder.WriteFile("file.mp3", {'o', 'l', 'd'});
        // kept is a second name for the old file, so old bytes under it show the replacement
        // swapped names instead of writing into the old file.
        std::filesystem::create_hard_link(old, folder / "kept");
        const std::string target = folder.WriteFile("target", {'t'});
        std::filesystem::create_symlink(target, folder / "link.mp3");
        std::filesystem::create_directory(folder / "folder.mp3");

        // Each name gets a fresh pending file. The folder case must fail and stay pending, and
        // dropping it at continue leaves nothing, as the final listing shows.
        for (const char* name : {"folder.mp3", "file.mp3", "link.mp3", "new.mp3"}) {
            SCOPED_TRACE(name);
            std::optional<PendingFile> pending = PendingFile::Create(folder.path(), method);
            ASSERT_TRUE(pending);
            ASSERT_TRUE(pending->file().Write("ours", 4));
            if (std::string_view(name) == "folder.mp3") {
                EXPECT_EQ(pending->ReplaceAs(folder / name), LinkResult::Failed);
                EXPECT_NE(pending->LinkError(), 0);
                EXPECT_TRUE(pending->IsPending());
                continue;
            }
            ASSERT_EQ(pending->ReplaceAs(folder / name), LinkResult::Linked);
            EXPECT_FALSE(pending->IsPending());
            EXPECT_EQ(ReadWholeFile(folder / name), Bytes({'o', 'u', 'r', 's'}));
            // One link again: neither a temporary name nor a link to the replaced file survives.
            EXPECT_EQ(StatOf(folder / name).st_nlink, 1u);
        }
        EXPECT_EQ(ReadWholeFile(folder / "kept"), Bytes({'o', 'l', 'd'}));
        EXPECT_EQ(ReadWholeFile(target), Bytes({'t'}));
        EXPECT_TRUE(std::filesystem::is_empty(folder / "folder.mp3"));
        EXPECT_EQ(folder.List(),
            std::vector<std::string>(
                {"file.mp3", "folder.mp3", "kept", "link.mp3", "new.mp3", "target"}));
    }
}

TEST(PendingFileTest, DroppedWithoutANameLeavesNothing)
{
    for (const Method method : kMethods) {
        SCOPED_TRACE(MethodName(method));
        TempFolder folder;
        folder.WriteFile("taken.wav", {});
        {
            std::optional<PendingFile> dropped = PendingFile::Create(folder.path(), method);
            ASSERT_TRUE(dropped);
            ASSERT_TRUE(dropped->file().Write("partial", 7));
            // The failed link leaves it pending, so leaving the scope must remove it.
            EXPECT_EQ(dropped->LinkAs(folder / "taken.wav"), LinkResult::NameTaken);
        }
        std::optional<PendingFile> discarded = PendingFile::Create(folder.path(), method);
        ASSERT_TRUE(discarded);
        ASSERT_TRUE(discarded->file().Write("partial", 7));
        // Discard closes the file and ends the pending state, after which linking fails; the final
        // listing shows it left nothing.
        discarded->Discard();
        EXPECT_FALSE(discarded->IsPending());
        EXPECT_FALSE(discarded->file().IsOpen());
        EXPECT_EQ(discarded->LinkAs(folder / "late.wav"), LinkResult::Failed);

        // Moving hands the file over: the emptied object removes nothing.
        std::optional<PendingFile> first = PendingFile::Create(folder.path(), method);
        ASSERT_TRUE(first);
        ASSERT_TRUE(first->file().Write("moved", 5));
        PendingFile second = std::move(*first);
        first.reset();
        EXPECT_EQ(second.file().Size(), 5u);
        PendingFile third;
        third = std::move(second);
        // The moved-from object is no longer pending, while third still owns the file.
        EXPECT_FALSE(second.IsPending());
        EXPECT_TRUE(third.IsPending());
        third.Discard();

        // Only the name made by the test is left.
        EXPECT_EQ(folder.List(), std::vector<std::string>{"taken.wav"});
    }
}

TEST(PendingFileTest, AFolderThatTakesNoFileGivesNothing)
{
    TempFolder folder;
    const std::string notAFolder = folder.WriteFile("file", {1});
    // An empty path, a missing folder and a plain file must all fail.
    std::vector<std::string> folders = {"", folder / "missing", notAFolder};
    const std::string readOnly = folder / "read-only";
    std::filesystem::create_directory(readOnly);
    ::chmod(readOnly.c_str(), 0500);
    // Only when the permission holds: it does not for root.
    if (!File::CreateNew(readOnly + "/try"))
        folders.push_back(readOnly);
    for (const Method method : kMethods) {
        for (const std::string& path : folders)
            EXPECT_FALSE(PendingFile::Create(path, method)) << MethodName(method) << " " << path;
        // Why, as the system says it.
        int error = 0;
        // The reason comes back through the optional out-parameter: ENOENT for a missing folder,
        // ENOTDIR for a path that is a file.
        EXPECT_FALSE(PendingFile::Create(folder / "missing", method, &error));
        EXPECT_EQ(error, ENOENT) << MethodName(method);
        EXPECT_FALSE(PendingFile::Create(notAFolder, method, &error));
        EXPECT_EQ(error, ENOTDIR) << MethodName(method);
    }
    ::chmod(readOnly.c_str(), 0700);
}

TEST(PendingFileTest, AFailedLinkSaysWhy)
{
    for (const Method method : kMethods) {
        SCOPED_TRACE(MethodName(method));
        TempFolder folder;
        std::optional<PendingFile> pending = PendingFile::Create(folder.path(), method);
        ASSERT_TRUE(pending);
        // A missing parent folder is a plain failure, not NameTaken, and reports ENOENT.
        EXPECT_EQ(pending->LinkAs(folder / "missing/out.wav"), LinkResult::Failed);
        EXPECT_EQ(pending->LinkError(), ENOENT);
        // Still pending: another name works.
        EXPECT_EQ(pending->LinkAs(folder / "out.wav"), LinkResult::Linked);
        // A later success resets the error to 0.
        EXPECT_EQ(pending->LinkError(), 0);
    }
}

TEST(PendingFileTest, PermissionsAreThoseOfANewFile)
{
    // umask both sets and returns the mask, so setting 0 here is how the old one is read and kept
    // for restoring at the end.
    const mode_t saved = ::umask(0);
    // A fixed mode could match one mask by chance, but not all three.
    for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{002}}) {
        ::umask(mask);
        for (const Method method : kMethods) {
            SCOPED_TRACE(testing::Message() << MethodName(method) << " umask " << mask);
            TempFolder folder;
            // The plain file shows the mode the mask gives an ordinary new file.
            ASSERT_TRUE(File::CreateNew(folder / "plain"));
            std::optional<PendingFile> pending = PendingFile::Create(folder.path(), method);
            ASSERT_TRUE(pending);
            ASSERT_EQ(pending->LinkAs(folder / "linked"), LinkResult::Linked);
            // The whole mode, type bits included, must match.
            EXPECT_EQ(StatOf(folder / "linked").st_mode, StatOf(folder / "plain").st_mode);
        }
    }
    ::umask(saved);
}

} // namespace
} // namespace wavelory
