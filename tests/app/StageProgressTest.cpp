/*
 * Checks that StageProgress::Report, after Begin sets a stage's total, caption and bar range,
 * returns a caption with a whole percent and a bar value only when each moves forward.
 */
#include "app/StageProgress.h"

#include <gtest/gtest.h>

namespace wavelory {
namespace {

// A position to report and what is expected back; nullopt means that part must not change.
struct Report {
    std::uint64_t position;
    std::optional<std::string> caption;
    std::optional<std::int32_t> bar;
};

void Expect(StageProgress& stage, const std::vector<Report>& reports)
{
    for (const Report& report : reports) {
        const StageProgress::Update update = stage.Report(report.position);
        EXPECT_EQ(update.caption, report.caption) << "at " << report.position;
        EXPECT_EQ(update.bar, report.bar) << "at " << report.position;
    }
}

TEST(StageProgressTest, PercentAndBarOnlyMoveForward)
{
    StageProgress stage;
    stage.Begin(1000000, "Decoding SWF...", 500);
    // The bar is position × 500 / 1000000 rounded down: 9999 gives 4, 10000 gives 5 and 1%, 9000
    // goes back and gives nothing, and past the end the caption stays at 100% while the bar
    // reaches 1500.
    Expect(stage,
        {
            {5000, std::nullopt, 2},
            {9999, std::nullopt, 4},
            {10000, "Decoding SWF...1%", 5},
            {9000, std::nullopt, std::nullopt},
            {370000, "Decoding SWF...37%", 185},
            {2000000, "Decoding SWF...100%", 1000},
            {3000000, std::nullopt, 1500},
        });

    // A new stage starts from nothing again.
    stage.Begin(200, "Converting...", 100);
    Expect(stage, {{1, std::nullopt, std::nullopt}, {2, "Converting...1%", 1}});
}

TEST(StageProgressTest, StagesTooShortToDivideCountAsComplete)
{
    StageProgress stage;
    stage.Begin(50, "Loading...", 500);
    // Totals of 50 and 0 report 100% at once; a bar range of 0 gives no bar value.
    Expect(stage, {{0, "Loading...100%", 500}, {50, std::nullopt, std::nullopt}});
    stage.Begin(0, "Empty...", 0);
    Expect(stage, {{0, "Empty...100%", std::nullopt}});
}

} // namespace
} // namespace wavelory
