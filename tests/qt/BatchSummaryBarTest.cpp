#include "app/qt/BatchSummaryBar.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace wavelory::qt {
namespace {

// A line longer than the bar is wide ends in an ellipsis and shows whole in
// its tooltip; one that fits shows as it is, without one.
TEST(BatchSummaryBarTest, ALongLineEndsInAnEllipsisAndShowsWholeInItsTooltip)
{
    BatchSummaryBar bar;
    BatchSummary summary;
    summary.files = 24;
    summary.soundsSaved = 31;
    summary.damaged = 2;
    summary.failed = 3;
    summary.cancelled = 1;
    summary.problems.push_back({ConversionStatus::Failed, "a.swf", "not a SWF movie", {}});
    bar.showSummary(summary);
    const QString whole =
        QStringLiteral("24 files: 31 sounds saved, 2 damaged, 3 failed, 1 cancelled");
    EXPECT_EQ(bar.text(), whole);
    // No output on disk to show; problems to tell of.
    EXPECT_TRUE(bar.showFolderButton().isHidden());
    EXPECT_FALSE(bar.detailsButton().isHidden());

    QLabel* line = nullptr;
    for (QLabel* label : bar.findChildren<QLabel*>()) {
        if (!label->text().isEmpty())
            line = label;
    }
    ASSERT_NE(line, nullptr);
    bar.resize(260, bar.sizeHint().height());
    EXPECT_TRUE(line->text().endsWith(QChar(0x2026))) << line->text().toStdString();
    EXPECT_LT(line->text().size(), whole.size());
    EXPECT_EQ(line->toolTip(), whole);

    bar.resize(900, bar.sizeHint().height());
    EXPECT_EQ(line->text(), whole);
    EXPECT_EQ(line->toolTip(), QString());
}

} // namespace
} // namespace wavelory::qt
