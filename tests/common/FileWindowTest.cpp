#include "core/common/FileWindow.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace wavelory {
namespace {

// Ranges before, inside, across and beyond what was read last, with a read
// size far smaller than the file so that every kind of refill happens.
TEST(FileWindowTest, ServesEveryRangeTheFileHolds)
{
    test::TempFolder folder;
    std::vector<std::uint8_t> bytes(1000);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 13 + 1);
    const std::string path = folder.WriteFile("data", bytes);

    FileWindow window(64);
    window.Attach(*File::OpenForReading(path), bytes.size());
    const struct {
        std::uint64_t offset;
        std::size_t length;
    } ranges[] = {
        {0, 11},
        {11, 40},
        {50, 30},
        {5, 3},
        {900, 100},
        {990, 10},
        {100, 500},
        {1000, 0},
        {0, 1000},
        {64, 64},
    };
    for (const auto& r : ranges) {
        const auto got = window.Bytes(r.offset, r.length);
        ASSERT_TRUE(got) << r.offset << "+" << r.length;
        EXPECT_TRUE(std::equal(got->begin(), got->end(), bytes.begin() + r.offset))
            << r.offset << "+" << r.length;
        EXPECT_EQ(got->size(), r.length);
    }
    for (const auto& r : {std::pair<std::uint64_t, std::size_t>{995, 6}, {1001, 0},
             {~std::uint64_t{0}, 2}, {0, 1001}}) {
        EXPECT_FALSE(window.Bytes(r.first, r.second)) << r.first << "+" << r.second;
    }
}

// A file that shrinks after its size was taken reads as cut short.
TEST(FileWindowTest, AFileShorterThanItsSizeFailsCleanly)
{
    test::TempFolder folder;
    const std::string path = folder.WriteFile("data", std::vector<std::uint8_t>(100, 7));
    FileWindow window(16);
    window.Attach(*File::OpenForReading(path), 200);
    EXPECT_TRUE(window.Bytes(90, 10));
    EXPECT_FALSE(window.Bytes(95, 10));
    EXPECT_FALSE(window.Bytes(150, 10));
}

} // namespace
} // namespace wavelory
