#include "tests/app/SourceFixtures.h"
#include "tests/cli/CliProcess.h"
#include "tests/support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace wavelory {
namespace {

using test::Lines;
using test::RunCli;
using test::TempFolder;

// Makes a folder unreadable for the life of the object.
class Locked {
public:
    explicit Locked(std::string folder)
        : folder_(std::move(folder))
    {
        std::filesystem::permissions(folder_, std::filesystem::perms::none);
    }
    ~Locked() { std::filesystem::permissions(folder_, std::filesystem::perms::owner_all); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    std::string folder_;
};

// A folder that cannot be read, below a folder argument or given itself, is
// a rejected source with the system's reason, never skipped in silence.
TEST(UnreadableFolderTest, ConvertRejectsFoldersItCannotRead)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every folder";
    TempFolder folder;
    std::filesystem::create_directories(folder / "tree/locked");
    std::filesystem::create_directories(folder / "alone");
    folder.WriteFile("tree/clip.flv", test::PcmFlv());
    folder.WriteFile("tree/locked/hidden.flv", test::PcmFlv());
    const Locked lockedBelow(folder / "tree/locked");
    const Locked lockedAlone(folder / "alone");
    const std::string denied = ": Rejected (cannot read the folder: Permission denied)";

    test::CliResult run = RunCli({"convert", "--to", "wav", "tree"}, folder.path());
    EXPECT_EQ(run.status, 1) << run.err;
    std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 3u) << run.out;
    EXPECT_EQ(lines[0], folder / "tree/clip.flv" + ": 1 Sound(s)");
    EXPECT_EQ(lines[2], folder / "tree/locked" + denied);
    EXPECT_TRUE(std::filesystem::exists(folder / "tree/clip.wav"));

    run = RunCli({"convert", "alone"}, folder.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, folder / "alone" + denied + "\n");
    EXPECT_EQ(run.err.find("found no SWF or FLV file"), std::string::npos) << run.err;

    run = RunCli({"convert", "-v", "alone"}, folder.path());
    EXPECT_EQ(run.err.find("holds 0"), std::string::npos) << run.err;
}

} // namespace
} // namespace wavelory
