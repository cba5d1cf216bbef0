#include "app/qt/SortableListView.h"

#include <QSignalSpy>
#include <array>
#include <gtest/gtest.h>

namespace wavelory {
namespace {

using qt::SortableListView;

constexpr std::array<ListColumn, 3> kColumns = {{
    {"No.", 35, ColumnAlignment::Left, SortKind::Number},
    {"Name", 100, ColumnAlignment::Left, SortKind::Text},
    {"Length", 50, ColumnAlignment::Right, SortKind::MinutesSeconds},
}};

class SortableListViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < 4; ++i)
            list.appendRow(&records[i], rows[i]);
    }
    std::vector<int> RecordOrder() const
    {
        std::vector<int> order;
        for (int row = 0; row < list.rowCount(); ++row)
            order.push_back(*list.recordAt<int>(row));
        return order;
    }

    std::array<int, 4> records = {0, 1, 2, 3};
    std::array<std::array<std::string, 3>, 4> rows = {{
        {"1", "b", "10:00"},
        {"2", "a", "9:59"},
        {"3", "D", "00:05"},
        {"4", "c", "100:00"},
    }};
    SortableListView list{kColumns};
};

TEST_F(SortableListViewTest, EachColumnSortsByItsKindAndAClickOnTheSameColumnFlipsIt)
{
    QSignalSpy sorted(&list, &SortableListView::sorted);

    list.sortByColumn(2);
    EXPECT_EQ(RecordOrder(), std::vector<int>({2, 1, 0, 3}));
    list.sortByColumn(2);
    EXPECT_EQ(RecordOrder(), std::vector<int>({3, 0, 1, 2}));
    // Text compares case-sensitively: "D" before the lower-case letters.
    list.sortByColumn(1);
    EXPECT_EQ(RecordOrder(), std::vector<int>({2, 1, 0, 3}));
    EXPECT_TRUE(list.sortAscending());

    ASSERT_EQ(sorted.count(), 3);
    EXPECT_EQ(sorted.at(1).at(0).toInt(), 2);
    EXPECT_FALSE(sorted.at(1).at(1).toBool());
    // Sorting leaves "No." to the window; renumbering writes it afresh.
    list.renumberFrom(0);
    EXPECT_EQ(list.textAt(0, 0), "1");
    EXPECT_EQ(list.textAt(3, 0), "4");

    // A row added after a sort goes to the end.
    int late = 4;
    list.appendRow(&late, std::array<std::string, 3>{"5", "0", "00:00"});
    EXPECT_EQ(*list.recordAt<int>(4), 4);
}

TEST_F(SortableListViewTest, SwappingRowsMovesTextsRecordsAndSelection)
{
    list.setSelectionMode(QAbstractItemView::ExtendedSelection);
    list.topLevelItem(1)->setSelected(true);

    list.swapRows(1, 2);

    EXPECT_EQ(RecordOrder(), std::vector<int>({0, 2, 1, 3}));
    EXPECT_EQ(list.textAt(2, 1), "a");
    EXPECT_EQ(list.textAt(1, 1), "D");
    EXPECT_EQ(list.selectedRows(), std::vector<int>({2}));
}

} // namespace
} // namespace wavelory
