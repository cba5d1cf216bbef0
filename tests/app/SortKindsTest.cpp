/*
 * Checks that CompareTexts orders two cell texts by the meaning of each sort kind: byte order for
 * text, the leading number, sizes with binary units, dates, and minutes or hours of time, with
 * blank or unreadable texts sorting first.
 */
#include "app/SortKinds.h"

#include <gtest/gtest.h>

namespace wavelory {
namespace {

// Reduces a comparison to -1, 0 or 1 so only its direction is checked.
int Sign(int value)
{
    return (value > 0) - (value < 0);
}

TEST(SortKindsTest, EachKindComparesByItsMeaning)
{
    struct Case {
        SortKind kind;
        const char* a;
        const char* b;
        int order; // of a against b
    };
    // 1.5G equals 1536 m, so units step by 1024 and their case does not count. Texts that are not
    // a date or a time, such as 2024-05 or 01:00 under hours, tie with each other.
    const Case cases[] = {
        {SortKind::Text, "Beta", "alpha", -1}, // case-sensitive, byte order
        {SortKind::Text, "same", "same", 0},
        {SortKind::Number, "9", "10", -1},
        {SortKind::Number, "640 x 480", "1024 x 10", -1}, // a dimension by its width
        {SortKind::Number, "44.1 kHz", "44.0 kHz", 1},
        {SortKind::Number, "12 Hz", "", 1},
        {SortKind::Number, "-3", "2", -1},
        {SortKind::SizeWithUnit, "900 K", "1 M", -1},
        {SortKind::SizeWithUnit, "1.5G", "1536 m", 0},
        {SortKind::SizeWithUnit, "2 T", "2047 G", 1},
        {SortKind::SizeWithUnit, "10", "9", 1},
        {SortKind::Date, "2024-05-17", "2024-12-01", -1},
        {SortKind::Date, "2025-01-01", "2024-12-31", 1},
        {SortKind::Date, "2024-05", "1999-01-01", -1}, // not a date: first
        {SortKind::Date, "2024-05", "", 0},
        {SortKind::MinutesSeconds, "01:59", "02:00", -1},
        {SortKind::MinutesSeconds, "100:00", "99:59", 1},
        {SortKind::MinutesSeconds, "", "00:00", -1},
        {SortKind::HoursMinutesSeconds, "00:59:59", "01:00:00", -1},
        {SortKind::HoursMinutesSeconds, "01:00", "00:00:01", -1},
        {SortKind::HoursMinutesSeconds, "01:00", "?", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Sign(CompareTexts(c.kind, c.a, c.b)), c.order)
            << static_cast<int>(c.kind) << " '" << c.a << "' '" << c.b << "'";
        // Swapping the texts must reverse the sign, for every kind.
        EXPECT_EQ(Sign(CompareTexts(c.kind, c.b, c.a)), -c.order);
    }
}

} // namespace
} // namespace wavelory
