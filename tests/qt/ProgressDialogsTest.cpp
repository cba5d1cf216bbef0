#include "app/qt/AddingProgressDialog.h"
#include "app/qt/ConversionProgressDialog.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace wavelory::qt {
namespace {

QProgressBar& StageBar(ConversionProgressDialog& dialog)
{
    return *dialog.findChild<QProgressBar*>(QStringLiteral("stageBar"));
}

TEST(ConversionProgressDialogTest, IsLaidOutInDialogUnits)
{
    ConversionProgressDialog conversion;
    AddingProgressDialog adding;
    EXPECT_EQ(conversion.size(), QSize(498, 153));
    EXPECT_EQ(conversion.stageBar().geometry(), QRect(11, 28, 477, 22));
    EXPECT_EQ(conversion.batchBar().geometry(), QRect(11, 80, 477, 22));
    EXPECT_EQ(conversion.cancelButton().geometry(), QRect(210, 115, 75, 26));
    EXPECT_EQ(adding.size(), QSize(459, 102));
    EXPECT_EQ(adding.bar().geometry(), QRect(11, 29, 438, 23));
    EXPECT_EQ(adding.cancelButton().geometry(), QRect(191, 65, 75, 26));
}

TEST(ConversionProgressDialogTest, StageCaptionGainsPercentsAndBarMovesByPixels)
{
    ConversionProgressDialog dialog;
    QProgressBar& bar = StageBar(dialog);
    bar.resize(500, bar.height());
    dialog.beginStage(1000000, QStringLiteral("Decoding SWF..."));
    EXPECT_EQ(dialog.stageCaption(), "Decoding SWF...");
    EXPECT_EQ(bar.minimum(), 0);
    EXPECT_EQ(bar.maximum(), 500);
    EXPECT_EQ(bar.value(), 0);

    const struct {
        std::uint64_t position;
        const char* caption;
        int bar;
    } reports[] = {
        {5000, "Decoding SWF...", 2},
        {9999, "Decoding SWF...", 4},
        {10000, "Decoding SWF...1%", 5},
        // Going back moves nothing.
        {9000, "Decoding SWF...1%", 5},
        // Past the end the bar stops at its end.
        {2000000, "Decoding SWF...100%", 500},
        {1500000, "Decoding SWF...100%", 500},
    };
    for (const auto& report : reports) {
        dialog.reportPosition(report.position);
        EXPECT_EQ(dialog.stageCaption(), report.caption) << "at " << report.position;
        EXPECT_EQ(bar.value(), report.bar) << "at " << report.position;
    }

    // A caption of its own empties the bar but leaves the stage as it was:
    // further reports neither bring the old caption back nor start afresh.
    dialog.setStageCaption(QStringLiteral("Writing MP3..."));
    EXPECT_EQ(dialog.stageCaption(), "Writing MP3...");
    EXPECT_EQ(bar.value(), 0);
    EXPECT_EQ(bar.maximum(), 500);
    dialog.reportPosition(1000000);
    EXPECT_EQ(dialog.stageCaption(), "Writing MP3...");
    EXPECT_EQ(bar.value(), 0);
    dialog.reportPosition(3000000);
    EXPECT_EQ(dialog.stageCaption(), "Writing MP3...");
    EXPECT_EQ(bar.value(), 500);

    // A new stage starts from nothing.
    dialog.beginStage(200, QStringLiteral("Converting..."));
    EXPECT_EQ(bar.value(), 0);
    dialog.reportPosition(2);
    EXPECT_EQ(dialog.stageCaption(), "Converting...1%");
}

TEST(ConversionProgressDialogTest, AdapterDrivesStageAndBatchInUtf8)
{
    ConversionProgressWindow window(nullptr);
    ConversionProgressDialog& dialog = window.dialog();
    EXPECT_TRUE(dialog.isVisible());

    // The batch bar is measured in its own pixels: sources in flight move it
    // by the part of them that is done.
    window.setBatchRange(3);
    // The adapter is given UTF-8.
    window.setBatchCaption("[1/3] Converting Grüße.swf...");
    const int width = dialog.batchBar().maximum();
    EXPECT_GT(width, 100);
    window.setBatchDone(1.5);
    EXPECT_EQ(dialog.batchCaption(), QStringLiteral("[1/3] Converting Grüße.swf..."));
    EXPECT_EQ(dialog.batchBar().value(), width / 2);
    window.setBatchDone(7);
    EXPECT_EQ(dialog.batchBar().value(), width);
    window.setBatchRange(5);
    EXPECT_EQ(dialog.batchBar().value(), 0);

    // The stage bar is as wide as the window lays it out.
    window.beginStage(477 * 100, "Loading “a”...");
    window.reportPosition(477 * 50);
    EXPECT_EQ(dialog.stageCaption(), QStringLiteral("Loading “a”...50%"));
    EXPECT_EQ(dialog.stageBar().maximum(), 477);
    EXPECT_EQ(dialog.stageBar().value(), 238);
    window.setStageCaption("Done");
    EXPECT_EQ(dialog.stageCaption(), "Done");
    EXPECT_EQ(dialog.stageBar().value(), 0);
    // The stage leaves the batch bar alone.
    EXPECT_EQ(dialog.batchBar().value(), 0);

    window.close();
    EXPECT_FALSE(dialog.isVisible());
}

TEST(AddingProgressDialogTest, CaptionRangeAndSteps)
{
    AddingProgressWindow own(nullptr, QString());
    EXPECT_EQ(own.dialog().caption(), "Adding files...");
    EXPECT_FALSE(own.cancelRequested());

    AddingProgressWindow window(nullptr, QStringLiteral("Searching files..."));
    AddingProgressDialog& dialog = window.dialog();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.caption(), "Searching files...");
    window.setRange(4);
    window.step();
    window.step();
    EXPECT_EQ(dialog.bar().minimum(), 0);
    EXPECT_EQ(dialog.bar().maximum(), 4);
    EXPECT_EQ(dialog.bar().value(), 2);
    window.setCaption("Adding file 3 of 4 — été.flv");
    EXPECT_EQ(dialog.caption(), QStringLiteral("Adding file 3 of 4 — été.flv"));
    window.setRange(2);
    EXPECT_EQ(dialog.bar().maximum(), 2);
    EXPECT_EQ(dialog.bar().value(), 0);
    // Nothing to add must not turn the bar into a busy indicator.
    window.setRange(0);
    EXPECT_LT(dialog.bar().minimum(), dialog.bar().maximum());
    EXPECT_EQ(dialog.bar().value(), 0);
}

// What both windows do alike: Cancel only asks the work to stop, and the
// window stays until the work takes it away.
template <class Window> std::unique_ptr<Window> Open(QWidget* owner);

template <> std::unique_ptr<ConversionProgressWindow> Open(QWidget* owner)
{
    return std::make_unique<ConversionProgressWindow>(owner);
}

template <> std::unique_ptr<AddingProgressWindow> Open(QWidget* owner)
{
    return std::make_unique<AddingProgressWindow>(owner, QString());
}

template <class Window> class ProgressWindowTest : public testing::Test {
};

using Windows = testing::Types<ConversionProgressWindow, AddingProgressWindow>;
TYPED_TEST_SUITE(ProgressWindowTest, Windows);

TYPED_TEST(ProgressWindowTest, CancelAsksOnceAndLeavesTheWindow)
{
    const auto window = Open<TypeParam>(nullptr);
    auto& dialog = window->dialog();
    EXPECT_FALSE(window->cancelRequested());
    QTest::mouseClick(&dialog.cancelButton(), Qt::LeftButton);
    EXPECT_TRUE(window->cancelRequested());
    QTest::mouseClick(&dialog.cancelButton(), Qt::LeftButton);
    EXPECT_TRUE(window->cancelRequested());
    EXPECT_TRUE(dialog.isVisible());
}

TYPED_TEST(ProgressWindowTest, EnterAndEscapeDoNothing)
{
    const auto window = Open<TypeParam>(nullptr);
    auto& dialog = window->dialog();
    dialog.activateWindow();
    dialog.cancelButton().setFocus();
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        QTest::keyClick(&dialog.cancelButton(), key);
        QTest::keyClick(&dialog, key);
        EXPECT_FALSE(window->cancelRequested()) << key;
        EXPECT_TRUE(dialog.isVisible()) << key;
    }
}

TYPED_TEST(ProgressWindowTest, ClosingByTheUserCancelsAndHidesOnly)
{
    const auto window = Open<TypeParam>(nullptr);
    const QPointer dialog(&window->dialog());
    dialog->close();
    EXPECT_TRUE(window->cancelRequested());
    EXPECT_FALSE(dialog->isVisible());
    // Still there for the work, which ends it after close().
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(dialog.isNull());
    window->close();
    EXPECT_TRUE(window->cancelRequested());
}

TYPED_TEST(ProgressWindowTest, OpensCentredOverItsOwner)
{
    QWidget owner;
    owner.setGeometry(40, 30, 600, 400);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    const auto window = Open<TypeParam>(&owner);
    auto& dialog = window->dialog();
    const QPoint offset = dialog.frameGeometry().center() - owner.frameGeometry().center();
    EXPECT_LE(offset.manhattanLength(), 2) << offset.x() << "," << offset.y();
    // The owner disables itself while the work runs; Cancel must not go
    // with it.
    owner.setEnabled(false);
    EXPECT_TRUE(dialog.cancelButton().isEnabled());
    window->close();
    EXPECT_TRUE(owner.isVisible());
}

// Sends a left-button mouse event at a point of the window, as the window
// system would.
void SendMouse(QWidget& window, QEvent::Type type, QPoint local, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(local), QPointF(window.mapToGlobal(local)), Qt::LeftButton,
        buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &event);
}

template <class Window> QPoint DragByFreeArea(Window& window)
{
    auto& dialog = window.dialog();
    const QPoint before = dialog.pos();
    const QPoint grab(4, dialog.height() - 4);
    SendMouse(dialog, QEvent::MouseButtonPress, grab, Qt::LeftButton);
    SendMouse(dialog, QEvent::MouseMove, grab + QPoint(30, 20), Qt::LeftButton);
    SendMouse(dialog, QEvent::MouseButtonRelease, grab + QPoint(30, 20), Qt::NoButton);
    return dialog.pos() - before;
}

TEST(ConversionProgressDialogTest, OnlyTheConversionWindowMovesByItsFreeArea)
{
    ConversionProgressWindow conversion(nullptr);
    EXPECT_EQ(DragByFreeArea(conversion), QPoint(30, 20));
    AddingProgressWindow adding(nullptr, QString());
    EXPECT_EQ(DragByFreeArea(adding), QPoint(0, 0));
}

} // namespace
} // namespace wavelory::qt
