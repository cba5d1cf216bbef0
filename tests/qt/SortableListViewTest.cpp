#include "app/qt/SortableListView.h"

#include "app/qt/ListAdapters.h"
#include "app/qt/StatusLook.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <array>
#include <cmath>
#include <gtest/gtest.h>

namespace wavelory {
namespace {

using qt::SortableListView;

constexpr std::array<ListColumn, 3> kColumns = {{
    {"No.", 35, ColumnAlignment::Left},
    {"Name", 100, ColumnAlignment::Left},
    {"Length", 50, ColumnAlignment::Right},
}};

using Row = std::array<ListCell, 3>;

Row Length(std::int64_t number, const char* name, const char* text, std::int64_t seconds)
{
    return {NumberCell(number), TextCell(name), ListCell{text, seconds}};
}

class SortableListViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        for (std::size_t i = 0; i < rows.size(); ++i)
            list.appendRow({i + 1, 0}, rows[i]);
    }
    // The rows by the ids they show, counted from 0.
    std::vector<int> IdOrder() const
    {
        std::vector<int> order;
        for (int row = 0; row < list.rowCount(); ++row)
            order.push_back(static_cast<int>(list.idAt(row).source) - 1);
        return order;
    }

    // The lengths sort by their seconds, whatever their texts would say.
    std::array<Row, 4> rows = {{
        Length(1, "b", "10:00", 600),
        Length(2, "a", "9:59", 599),
        Length(3, "D", "00:05", 5),
        Length(4, "c", "100:00", 6000),
    }};
    SortableListView list{kColumns};
};

TEST_F(SortableListViewTest, EachColumnSortsByItsValuesAndAClickOnTheSameColumnFlipsIt)
{
    QSignalSpy sorted(&list, &SortableListView::sorted);

    list.sortByColumn(2);
    EXPECT_EQ(IdOrder(), std::vector<int>({2, 1, 0, 3}));
    list.sortByColumn(2);
    EXPECT_EQ(IdOrder(), std::vector<int>({3, 0, 1, 2}));
    // Texts compare byte by byte: "D" before the lower-case letters.
    list.sortByColumn(1);
    EXPECT_EQ(IdOrder(), std::vector<int>({2, 1, 0, 3}));
    EXPECT_TRUE(list.sortAscending());

    ASSERT_EQ(sorted.count(), 3);
    EXPECT_EQ(sorted.at(1).at(0).toInt(), 2);
    EXPECT_FALSE(sorted.at(1).at(1).toBool());
    // Sorting leaves "No." to the window; renumbering writes it afresh, and
    // it sorts by the new numbers.
    list.renumberFrom(0);
    EXPECT_EQ(list.textAt(0, 0), "1");
    EXPECT_EQ(list.textAt(3, 0), "4");
    list.sortByColumn(1);
    EXPECT_EQ(IdOrder(), std::vector<int>({3, 0, 1, 2}));
    list.sortByColumn(0);
    EXPECT_EQ(IdOrder(), std::vector<int>({2, 1, 0, 3}));

    // A row added after a sort goes to the end.
    list.appendRow({9, 0}, Length(5, "0", "00:00", 0));
    EXPECT_EQ(list.idAt(4).source, 9u);
}

TEST_F(SortableListViewTest, TheSortedColumnShowsItsArrowAndKeepsItsWholeTitle)
{
    list.resize(300, 200);
    QHeaderView& header = *list.header();
    const auto section = [&header](int column) {
        const QRect area(
            header.sectionViewportPosition(column), 0, header.sectionSize(column), header.height());
        return header.grab(area).toImage();
    };
    const QImage before = section(2);
    list.sortByColumn(2);
    const QImage ascending = section(2);
    list.sortByColumn(2);
    const QImage descending = section(2);

    EXPECT_NE(ascending, before);
    EXPECT_NE(descending, ascending);
    // The arrow is drawn above the title, which stays whole and in place:
    // beside it, the arrow would cut a narrow column's title short.
    const QRect title(0, ascending.height() / 3, before.width(), ascending.height() / 2);
    EXPECT_EQ(ascending.copy(title), before.copy(title));
    EXPECT_EQ(descending.copy(title), before.copy(title));
}

TEST_F(SortableListViewTest, EqualValuesKeepTheirOrderAndBlankCellsComeFirst)
{
    list.appendRow({5, 0}, Row{NumberCell(5), TextCell("e"), ListCell{}});
    list.appendRow({6, 0}, Length(6, "f", "00:05", 5));
    list.appendRow({7, 0}, Row{NumberCell(7), TextCell("g"), ListCell{}});

    list.sortByColumn(2);
    EXPECT_EQ(IdOrder(), std::vector<int>({4, 6, 2, 5, 1, 0, 3}));
    list.sortByColumn(2);
    EXPECT_EQ(IdOrder(), std::vector<int>({3, 0, 1, 2, 5, 4, 6}));
}

TEST_F(SortableListViewTest, CellsAreWrittenByIdWhereverTheRowIsAndKeepTheirNumbersKind)
{
    list.sortByColumn(2);
    ASSERT_EQ(list.idAt(0).source, 3u);

    EXPECT_TRUE(list.setCell({3, 0}, 1, TextCell("z"), QStringLiteral("why")));
    EXPECT_FALSE(list.setCell({42, 0}, 1, TextCell("y")));
    EXPECT_EQ(list.textAt(0, 1), "z");
    EXPECT_EQ(list.valueAt(0, 1), SortValue("z"));
    EXPECT_EQ(list.topLevelItem(0)->toolTip(1), "why");
    list.setCell({3, 0}, 1, TextCell("zz"));
    EXPECT_EQ(list.topLevelItem(0)->toolTip(1), "");

    // A row that is gone takes its id with it; one added later is found.
    list.removeRow(0);
    EXPECT_FALSE(list.setCell({3, 0}, 1, TextCell("y")));
    list.appendRow({3, 0}, Length(9, "late", "00:01", 1));
    EXPECT_TRUE(list.setCell({3, 0}, 1, TextCell("y")));
    EXPECT_EQ(list.textAt(3, 1), "y");

    // A list that numbers its rows as texts, as the merge dialog does, keeps
    // them texts: "10" sorts before "2".
    SortableListView texts{kColumns};
    for (std::uint64_t i = 1; i <= 10; ++i)
        texts.appendRow({i, 0}, Row{TextCell("0"), TextCell(""), ListCell{}});
    texts.renumberFrom(0);
    EXPECT_EQ(texts.valueAt(9, 0), SortValue("10"));
    texts.sortByColumn(0);
    EXPECT_EQ(texts.textAt(1, 0), "10");
}

TEST_F(SortableListViewTest, SwappingRowsMovesCellsIdsAndSelection)
{
    list.setSelectionMode(QAbstractItemView::ExtendedSelection);
    list.topLevelItem(1)->setSelected(true);

    list.swapRows(1, 2);

    EXPECT_EQ(IdOrder(), std::vector<int>({0, 2, 1, 3}));
    EXPECT_EQ(list.textAt(2, 1), "a");
    EXPECT_EQ(list.textAt(1, 1), "D");
    EXPECT_EQ(list.valueAt(1, 2), SortValue(std::int64_t{5}));
    EXPECT_EQ(list.selectedRows(), std::vector<int>({2}));
    // Writing by id follows the swap.
    list.setCell({2, 0}, 1, TextCell("A"));
    EXPECT_EQ(list.textAt(2, 1), "A");
}

TEST(QtSourceListTest, StatusesGoToTheirSourcesRowsWithTheirTooltips)
{
    SortableListView list(kSourceListColumns);
    qt::QtSourceList sources(list);
    SourceDetails details;
    details.movie = {640, 480, 12, 24, 8};
    sources.appendRow(7, MakeSourceRowTexts(1, "/m/b.swf", details));
    sources.appendRow(8, MakeSourceRowTexts(2, "/m/a.swf", details));
    list.sortByColumn(kSourceFile);
    ASSERT_EQ(sources.sourceIdAt(0), 8u);

    sources.setStatus(7, SourceState::Failed, "Failure", "The movie ends early.");
    sources.setStatus(8, SourceState::Converted, "1 Sound(s)", "");
    sources.setStatus(9, SourceState::Cancelled, "Cancelled", "");

    EXPECT_EQ(list.textAt(1, kSourceStatus), "Failure");
    EXPECT_EQ(list.topLevelItem(1)->toolTip(kSourceStatus), "The movie ends early.");
    EXPECT_EQ(list.textAt(0, kSourceStatus), "1 Sound(s)");
    EXPECT_EQ(list.topLevelItem(0)->toolTip(kSourceStatus), "");
    // Statuses sort as texts.
    list.sortByColumn(kSourceStatus);
    EXPECT_EQ(sources.sourceIdAt(0), 8u);
    sources.setStatus(7, SourceState::Partial, "0 Sound(s), damaged", "");
    list.sortByColumn(kSourceFile);
    list.sortByColumn(kSourceStatus);
    EXPECT_EQ(sources.sourceIdAt(0), 7u);
    EXPECT_EQ(list.topLevelItem(0)->toolTip(kSourceStatus), "");
}

// Each state shows its own icon, and its state travels with the row.
TEST(QtSourceListTest, EachStateHasItsIconAndKeepsItThroughASwap)
{
    SortableListView list(kSourceListColumns);
    qt::QtSourceList sources(list);
    sources.appendRow(1, MakeSourceRowTexts(1, "/m/a.swf", {}));
    sources.appendRow(2, MakeSourceRowTexts(2, "/m/b.swf", {}));
    const auto iconOf = [&](int row) {
        return list.topLevelItem(row)->icon(kSourceStatus).pixmap(16, 16).toImage();
    };
    QImage seen;
    for (const SourceState state : {SourceState::Converting, SourceState::Converted,
             SourceState::Partial, SourceState::Failed, SourceState::Cancelled}) {
        sources.setStatus(1, state, "text", "");
        const QImage icon = iconOf(0);
        EXPECT_FALSE(icon.isNull());
        EXPECT_NE(icon, seen) << static_cast<int>(state);
        seen = icon;
        EXPECT_EQ(list.topLevelItem(0)->data(kSourceStatus, qt::kCellStateRole).toInt(),
            static_cast<int>(state));
    }
    list.swapRows(0, 1);
    EXPECT_EQ(iconOf(1), seen);
    EXPECT_TRUE(list.topLevelItem(0)->icon(kSourceStatus).isNull());
    EXPECT_FALSE(list.topLevelItem(0)->data(kSourceStatus, qt::kCellStateRole).isValid());
}

// WCAG's contrast ratio of two colours, 1 to 21.
double Contrast(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& color) {
        const auto linear = [](double c) {
            return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) +
            0.0722 * linear(color.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The status colours read well on light lists and dark ones, and the list
// draws its status texts in them, following its palette as it changes.
TEST(QtSourceListTest, StatusColoursReadWellOnLightAndDarkLists)
{
    QPalette light;
    light.setColor(QPalette::Base, Qt::white);
    light.setColor(QPalette::Text, Qt::black);
    QPalette dark;
    dark.setColor(QPalette::Base, QColor(0x22, 0x2D, 0x32));
    dark.setColor(QPalette::Text, QColor(0xEE, 0xEE, 0xEE));
    for (const SourceState state : {SourceState::Converting, SourceState::Converted,
             SourceState::Partial, SourceState::Failed, SourceState::Cancelled}) {
        for (const QPalette& palette : {light, dark}) {
            const QColor color = qt::StatusColor(state, palette);
            EXPECT_GE(Contrast(color, palette.color(QPalette::Base)), 4.5)
                << static_cast<int>(state) << " on "
                << palette.color(QPalette::Base).name().toStdString();
        }
    }

    SortableListView list(kSourceListColumns);
    qt::QtSourceList sources(list);
    sources.appendRow(1, MakeSourceRowTexts(1, "/m/a.swf", {}));
    sources.setStatus(1, SourceState::Failed, "Failure Failure", "");
    list.header()->resizeSection(kSourceStatus, 160);
    list.resize(500, 120);
    // How many pixels of the status cell are exactly `color`: the stems of
    // the letters are.
    const auto pixelsOf = [&](const QColor& color) {
        const QRect cell = list.visualRect(list.model()->index(0, kSourceStatus));
        const QImage image = list.viewport()->grab(cell).toImage();
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                count += image.pixelColor(x, y).rgb() == color.rgb() ? 1 : 0;
        }
        return count;
    };
    for (const auto& [palette, other] : {std::pair{&light, &dark}, std::pair{&dark, &light}}) {
        list.setPalette(*palette);
        EXPECT_GT(pixelsOf(qt::StatusColor(SourceState::Failed, *palette)), 0);
        EXPECT_EQ(pixelsOf(qt::StatusColor(SourceState::Failed, *other)), 0);
    }
}

// The list shown narrower than its columns, as a small window shows it.
class SortableListViewOnScreenTest : public testing::Test {
protected:
    void SetUp() override
    {
        list.resize(150, 160);
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    }
    // The tooltip a pause over the cell brings, or empty.
    QString TooltipOf(int row, int column)
    {
        const QPoint middle = list.visualRect(list.model()->index(row, column)).center();
        QHelpEvent pause(QEvent::ToolTip, middle, list.viewport()->mapToGlobal(middle));
        QApplication::sendEvent(list.viewport(), &pause);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }
    bool ShowsHorizontalBar()
    {
        QApplication::processEvents();
        return list.horizontalScrollBar()->isVisible();
    }

    SortableListView list{kColumns};
};

TEST_F(SortableListViewOnScreenTest, ACutOffCellShowsItsWholeTextAsATooltip)
{
    const std::string name = std::string(40, 'n') + ".swf";
    list.appendRow({1, 0}, Length(1, "a.swf", "00:01", 1));
    list.appendRow({2, 0}, Length(2, name.c_str(), "00:02", 2));
    list.appendRow({3, 0}, Length(3, name.c_str(), "00:03", 3));
    list.setCell({3, 0}, 1, TextCell(name), QStringLiteral("The movie ends early."));

    EXPECT_EQ(TooltipOf(0, 1), "");
    EXPECT_EQ(TooltipOf(1, 1), QString::fromStdString(name));
    // A cell's own tooltip comes first.
    EXPECT_EQ(TooltipOf(2, 1), "The movie ends early.");
    QToolTip::hideText();
}

TEST_F(SortableListViewOnScreenTest, OnlyAListWithRowsScrollsSideways)
{
    // The columns are wider than the list, but an empty list has only its
    // header to show.
    EXPECT_FALSE(ShowsHorizontalBar());
    list.appendRow({1, 0}, Length(1, "a.swf", "00:01", 1));
    EXPECT_TRUE(ShowsHorizontalBar());
    list.removeAllRows();
    EXPECT_FALSE(ShowsHorizontalBar());
    EXPECT_EQ(list.header()->offset(), 0);
}

} // namespace
} // namespace wavelory
