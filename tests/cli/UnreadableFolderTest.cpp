// Folders the program may not read or write, met through the real process
// run by an unprivileged user (root reads and writes everywhere).
#include "tests/app/SourceFixtures.h"
#include "tests/cli/CliProcess.h"
#include "tests/support/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace wavelory {
namespace {

using test::Lines;
using test::RunAs;
using test::RunCli;
using test::TempFolder;

namespace fs = std::filesystem;

// Sets a folder's permissions for the life of the object.
class Permissions {
public:
    Permissions(std::string folder, fs::perms perms)
        : folder_(std::move(folder))
    {
        fs::permissions(folder_, perms);
    }
    ~Permissions() { fs::permissions(folder_, fs::perms::all); }
    Permissions(const Permissions&) = delete;
    Permissions& operator=(const Permissions&) = delete;

private:
    std::string folder_;
};

// A temporary folder that the unprivileged user may work in.
class OpenFolder : public TempFolder {
public:
    OpenFolder() { fs::permissions(path(), fs::perms::all); }
    void MakeFolder(const std::string& relative) const
    {
        fs::create_directories(*this / relative);
        fs::permissions(*this / relative, fs::perms::all);
    }
};

// A folder that cannot be read, below a folder argument or given itself, is
// a rejected source with the system's reason, never skipped in silence.
TEST(UnreadableFolderTest, ConvertRejectsFoldersItCannotRead)
{
    if (!test::CanRunUnprivileged())
        GTEST_SKIP() << "root without setpriv reads every folder";
    OpenFolder folder;
    folder.MakeFolder("tree");
    folder.MakeFolder("tree/locked");
    folder.MakeFolder("alone");
    folder.WriteFile("tree/clip.flv", test::PcmFlv());
    folder.WriteFile("tree/locked/hidden.flv", test::PcmFlv());
    const Permissions lockedBelow(folder / "tree/locked", fs::perms::none);
    const Permissions lockedAlone(folder / "alone", fs::perms::none);
    const std::string denied = ": Rejected (cannot read the folder: Permission denied)";

    test::CliResult run =
        RunCli({"convert", "--to", "wav", "tree"}, folder.path(), RunAs::Unprivileged);
    EXPECT_EQ(run.status, 1) << run.err;
    std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 2u) << run.out;
    EXPECT_EQ(lines[0], folder / "tree/clip.flv" + ": 1 Sound(s)");
    EXPECT_EQ(Lines(run.err).at(0), "wavelory-cli: " + folder / "tree/locked" + denied);
    EXPECT_TRUE(fs::exists(folder / "tree/clip.wav"));

    run = RunCli({"convert", "alone"}, folder.path(), RunAs::Unprivileged);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(Lines(run.err).at(0), "wavelory-cli: " + folder / "alone" + denied);
    EXPECT_EQ(run.err.find("found no SWF or FLV file"), std::string::npos) << run.err;

    run = RunCli({"convert", "-v", "alone"}, folder.path(), RunAs::Unprivileged);
    EXPECT_EQ(run.err.find("holds 0"), std::string::npos) << run.err;
}

// An output folder that takes no file stops the batch after the first
// source that meets it, with the system's reason: the others are not tried
// one by one.
TEST(UnreadableFolderTest, AnOutputFolderThatTakesNoFileStopsTheBatch)
{
    if (!test::CanRunUnprivileged())
        GTEST_SKIP() << "root without setpriv writes every folder";
    OpenFolder folder;
    folder.MakeFolder("in");
    folder.MakeFolder("out");
    for (const char* name : {"a.flv", "b.flv", "c.flv", "d.flv"})
        folder.WriteFile(std::string("in/") + name, test::PcmFlv());
    const Permissions readOnly(folder / "out",
        fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
            fs::perms::others_read | fs::perms::others_exec);

    const test::CliResult run = RunCli({"convert", "--jobs", "1", "--json", "-o", "out", "in"},
        folder.path(), RunAs::Unprivileged);
    EXPECT_EQ(run.status, 1);
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 4u) << run.out;
    EXPECT_NE(lines[0].find(R"j("status":"failed")j"), std::string::npos) << lines[0];
    for (std::size_t i = 1; i < lines.size(); ++i)
        EXPECT_NE(lines[i].find(R"j("status":"cancelled")j"), std::string::npos) << lines[i];
    const std::string reason =
        "the output folder " + folder / "out" + " takes no new files: Permission denied";
    EXPECT_NE(run.err.find("wavelory-cli: the batch stopped: " + reason), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("0 converted, 0 partial, 0 skipped, 1 failed, 0 rejected, 3 cancelled"),
        std::string::npos)
        << run.err;
}

// The same when a source's own folder takes no file and neither do the
// fallbacks after it (the documents folder, the program's folder).
TEST(UnreadableFolderTest, FallbacksThatTakeNoFileStopTheBatch)
{
    if (!test::CanRunUnprivileged())
        GTEST_SKIP() << "root without setpriv writes every folder";
    OpenFolder folder;
    folder.MakeFolder("cdrom");
    folder.MakeFolder("documents");
    folder.WriteFile("cdrom/a.flv", test::PcmFlv());
    folder.WriteFile("cdrom/b.flv", test::PcmFlv());
    const fs::perms readOnly = fs::perms(0555);
    const Permissions cdrom(folder / "cdrom", readOnly);
    const Permissions documents(folder / "documents", readOnly);
    ::setenv("XDG_DOCUMENTS_DIR", (folder / "documents").c_str(), 1);
    const test::CliResult run =
        RunCli({"convert", "--jobs", "1", "cdrom"}, folder.path(), RunAs::Unprivileged);
    ::unsetenv("XDG_DOCUMENTS_DIR");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("wavelory-cli: the batch stopped: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("0 converted, 0 partial, 0 skipped, 1 failed, 0 rejected, 1 cancelled"),
        std::string::npos)
        << run.err;
}

} // namespace
} // namespace wavelory
