#include "app/WebAddresses.h"
#include "app/qt/ListFitting.h"
#include "app/qt/MainWindow.h"
#include "app/qt/OutputPlayer.h"
#include "app/qt/QtText.h"
#include "app/qt/SortableListView.h"
#include "tests/qt/FakeDesktop.h"

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QUrl>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>

namespace wavelory {
namespace {

using qt::MainWindow;
using qt::SkinVariant;

QSettings Store()
{
    return QSettings(QSettings::UserScope, QStringLiteral("Wavelory"), QStringLiteral("Wavelory"));
}

QList<QPushButton*> Buttons(const MainWindow& window, const char* name)
{
    return window.findChildren<QPushButton*>(QLatin1String(name));
}

QList<QRect> Geometries(const QList<QPushButton*>& buttons)
{
    QList<QRect> rects;
    for (const QPushButton* button : buttons)
        rects << button->geometry();
    return rects;
}

// A main window over a fake desktop, starting with nothing remembered of
// earlier windows and leaving nothing for later ones.
class WindowLayoutTest : public testing::Test {
protected:
    void SetUp() override
    {
        QSettings store = Store();
        store.remove(QStringLiteral("Window"));
        store.setValue(QStringLiteral("Options/FirstRun"), 0);
    }
    void TearDown() override { Store().remove(QStringLiteral("Window")); }

    std::unique_ptr<MainWindow> Open()
    {
        auto window = std::make_unique<MainWindow>(shell, dialogs);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window;
    }

    test::FakeShell shell;
    test::FakeDialogs dialogs;
};

TEST_F(WindowLayoutTest, ResizingGrowsTheListsAndLeavesTheButtonsInPlace)
{
    const auto window = Open();
    // The first window is larger than the least, within the screen.
    const QSize least = window->minimumSize();
    EXPECT_GT(window->width(), least.width());
    EXPECT_GT(window->height(), least.height());
    EXPECT_TRUE(window->screen()->availableGeometry().contains(window->geometry()));

    window->resize(least);
    window->setSourceShare(0.5);
    const QList<QRect> commands = Geometries(Buttons(*window, "command"));
    const QRect link = Buttons(*window, "link").front()->geometry();
    window->resize(least.width() + 140, least.height() + 61);
    const QRect source = window->sourceList().geometry();
    const QRect output = window->outputList().geometry();
    const QRect player = window->outputPlayer().geometry();
    EXPECT_EQ(source.right(), window->width() - 10);
    // The player stands under the output list, at the foot of the window.
    EXPECT_EQ(player.bottom(), window->height() - 9);
    EXPECT_EQ(output.bottom() + 5, player.top());
    EXPECT_EQ(player.left(), output.left());
    EXPECT_EQ(player.width(), output.width());
    EXPECT_EQ(source.left(), output.left());
    EXPECT_EQ(source.width(), output.width());
    EXPECT_LE(std::abs(source.height() - output.height()), 1);
    EXPECT_EQ(Geometries(Buttons(*window, "command")), commands);
    EXPECT_EQ(Buttons(*window, "link").front()->geometry(), link.translated(0, 61));
    EXPECT_EQ(Buttons(*window, "caption").back()->geometry().right(), window->width() - 14);

    // No smaller than the least size.
    window->resize(300, 200);
    EXPECT_EQ(window->size(), least);
}

// File and Path share what the other columns, fit to their texts, leave of
// the list's width: the name shows whole first, the path takes the rest.
TEST_F(WindowLayoutTest, FileAndPathStretchAndTheOtherColumnsFitTheirTexts)
{
    const auto window = Open();
    qt::SortableListView& sources = window->sourceList();
    const QString longPath = QStringLiteral("/a/rather/long/folder/of/many/parts/where/it/is.swf");
    sources.appendRow({1, 0},
        std::array<ListCell, kSourceColumnCount>{TextCell("1"), TextCell("it.swf"),
            TextCell("2 Sound(s)"), NumberCell(6), TextCell("550 x 400"), TextCell("00:04"),
            TextCell("12 Hz"), NumberCell(48), TextCell(qt::ToUtf8(longPath))});
    for (const int width : {700, 1000, 1500}) {
        window->resize(width, 600);
        QApplication::processEvents();
        for (const qt::SortableListView* list : {&sources, &window->outputList()}) {
            const QHeaderView& header = *list->header();
            const int last = header.count() - 1;
            int total = 0;
            for (int column = 0; column < header.count(); ++column)
                total += header.sectionSize(column);
            // Too narrow a list scrolls rather than cut a title.
            if (width >= 1000)
                EXPECT_EQ(total, list->viewport()->width());
            else
                EXPECT_GE(total, list->viewport()->width());
            // A fitted column shows its title whole.
            const QString title = list->headerItem()->text(2);
            EXPECT_GE(header.sectionSize(2), header.fontMetrics().horizontalAdvance(title));
            EXPECT_GE(header.sectionSize(last), qt::ColumnTitleWidth(header, last));
        }
        const QHeaderView& header = *sources.header();
        // A fitted column shows its widest text whole.
        EXPECT_GE(header.sectionSize(kSourceStatus),
            sources.fontMetrics().horizontalAdvance(QStringLiteral("2 Sound(s)")));
        EXPECT_GE(header.sectionSize(kSourceFile),
            sources.fontMetrics().horizontalAdvance(QStringLiteral("it.swf")));
        if (width >= 1000) {
            EXPECT_GT(header.sectionSize(kSourcePath), 2 * header.sectionSize(kSourceFile));
            EXPECT_GE(
                header.sectionSize(kSourcePath), sources.fontMetrics().horizontalAdvance(longPath));
        }
    }
}

// Dragging the gap between the lists gives one the other's room, and the
// share comes back at the next start.
TEST_F(WindowLayoutTest, TheSplitterBetweenTheListsDragsAndIsRemembered)
{
    {
        const auto window = Open();
        window->resize(800, 600);
        auto* splitter = window->findChild<QWidget*>(QStringLiteral("listSplitter"));
        ASSERT_NE(splitter, nullptr);
        EXPECT_EQ(splitter->geometry().top(), window->sourceList().geometry().bottom() + 1);
        EXPECT_EQ(splitter->geometry().bottom() + 1, window->outputList().geometry().top());
        const int before = window->sourceList().height();
        const QPoint grip(splitter->width() / 2, splitter->height() / 2);
        QTest::mousePress(splitter, Qt::LeftButton, {}, grip);
        QTest::mouseMove(splitter, grip + QPoint(0, 90));
        QTest::mouseRelease(splitter, Qt::LeftButton, {}, grip + QPoint(0, 90));
        EXPECT_NEAR(window->sourceList().height(), before + 90, 1);
        EXPECT_EQ(splitter->geometry().top(), window->sourceList().geometry().bottom() + 1);
        window->close();
    }
    const auto window = Open();
    window->resize(800, 600);
    EXPECT_NEAR(window->sourceShare(),
        static_cast<double>(window->sourceList().height()) /
            (window->sourceList().height() + window->outputList().height()),
        0.01);
    EXPECT_GT(window->sourceList().height(), window->outputList().height() + 100);
}

TEST_F(WindowLayoutTest, EdgesResizeAndADoubleClickOnTheHeaderMaximises)
{
    const auto window = Open();
    QWindow* handle = window->windowHandle();
    window->resize(window->minimumSize() + QSize(100, 60));
    const QSize before = window->size();

    // The offscreen platform resizes nothing itself, so the window follows
    // the mouse, and stops at its least size.
    const QPoint corner(before.width() - 2, before.height() - 2);
    QTest::mouseMove(handle, corner);
    QTest::mousePress(handle, Qt::LeftButton, {}, corner);
    QTest::mouseMove(handle, corner - QPoint(40, 30));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, corner - QPoint(40, 30));
    EXPECT_EQ(window->size(), before - QSize(40, 30));
    QTest::mousePress(handle, Qt::LeftButton, {}, corner - QPoint(40, 30));
    QTest::mouseMove(handle, QPoint(10, 10));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(window->size(), window->minimumSize());

    // The left edge moves; the right one stays. The mouse is let go where
    // it was moved to, which is at the window's new edge.
    const QRect wide = window->geometry();
    const QPoint left(1, wide.height() / 2);
    QTest::mousePress(handle, Qt::LeftButton, {}, left);
    QTest::mouseMove(handle, left - QPoint(25, 0));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, left);
    EXPECT_EQ(window->geometry(), wide.adjusted(-25, 0, 0, 0));

    QTest::mouseDClick(window.get(), Qt::LeftButton, {}, QPoint(300, 20));
    EXPECT_TRUE(window->isMaximized());
    QTest::mouseDClick(window.get(), Qt::LeftButton, {}, QPoint(300, 20));
    EXPECT_FALSE(window->isMaximized());
    // A double click below the header leaves it be.
    QTest::mouseDClick(window.get(), Qt::LeftButton, {}, QPoint(5, 400));
    EXPECT_FALSE(window->isMaximized());
}

TEST_F(WindowLayoutTest, PlaceSizeAndMaximisedStateComeBackAtTheNextStart)
{
    const QRect placed(40, 30, 720, 560);
    {
        const auto window = Open();
        window->setGeometry(placed);
        window->close();
    }
    {
        const auto window = Open();
        EXPECT_EQ(window->geometry(), placed);
        EXPECT_FALSE(window->isMaximized());
        window->showMaximized();
        window->close();
    }
    {
        const auto window = Open();
        EXPECT_TRUE(window->isMaximized());
        // What it gives the window back when no longer maximised.
        EXPECT_EQ(window->normalGeometry(), placed);
    }

    // A place on no screen any more gives the middle of the screen, at the
    // remembered size.
    QSettings store = Store();
    store.setValue(QStringLiteral("Window/Geometry"), QRect(-4000, 5000, 700, 550));
    store.setValue(QStringLiteral("Window/Maximized"), false);
    store.sync();
    const auto window = Open();
    EXPECT_EQ(window->size(), QSize(700, 550));
    EXPECT_EQ(window->geometry().center(), window->screen()->availableGeometry().center());
}

// However large the desktop's font, every button shows its text whole,
// next to its icon, and the link its whole address.
TEST_F(WindowLayoutTest, LargerFontsGrowTheSkinSoNothingClips)
{
    const QFont usual = QApplication::font();
    const auto window = Open();
    const QSize least = window->minimumSize();
    const QString host = QUrl(qt::FromUtf8(web::kHomepage)).host();
    for (const qreal growth : {1.0, 1.25, 1.5, 2.0}) {
        SCOPED_TRACE(growth);
        QFont font = usual;
        font.setPointSizeF(QFontInfo(usual).pointSizeF() * growth);
        QApplication::setFont(font);
        QApplication::processEvents();
        ASSERT_EQ(QFontInfo(window->font()).pointSizeF(), QFontInfo(font).pointSizeF());

        const QRect sourceList = window->sourceList().geometry();
        for (const QPushButton* button : Buttons(*window, "command")) {
            SCOPED_TRACE(button->text().toStdString());
            const QFontMetrics metrics = button->fontMetrics();
            // The border, the left padding and the icon's spacing.
            const int chrome = 2 + 3 + 4;
            EXPECT_LE(metrics.horizontalAdvance(QString(button->text()).remove('&')) +
                    button->iconSize().width() + chrome,
                button->width());
            EXPECT_LE(metrics.height(), button->height() - 2);
            EXPECT_LT(button->geometry().right(), sourceList.left());
        }
        const QPushButton* link = Buttons(*window, "link").front();
        EXPECT_EQ(link->text(), host);
        EXPECT_LE(link->fontMetrics().horizontalAdvance(link->text()), link->width());
        EXPECT_LE(link->fontMetrics().height(), link->height());
        EXPECT_TRUE(window->rect().contains(link->geometry()));
        EXPECT_TRUE(window->rect().contains(window->outputList().geometry()));
    }
    QApplication::setFont(usual);
    QApplication::processEvents();
    EXPECT_EQ(window->minimumSize(), least);
}

TEST_F(WindowLayoutTest, ADarkPaletteGivesTheDarkSkinAndALightOneTheLightSkin)
{
    const QPalette usual = QApplication::palette();
    const auto window = Open();
    // The side column's background, below the buttons and above the art.
    const auto columnLightness = [&] {
        return window->grab().toImage().pixelColor(5, 330).lightness();
    };
    ASSERT_EQ(window->skinVariant(), SkinVariant::Light);
    EXPECT_GT(columnLightness(), 160);

    QPalette dark = usual;
    dark.setColor(QPalette::Window, QColor(0x2B, 0x2B, 0x2B));
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Base, QColor(0x1E, 0x1E, 0x1E));
    dark.setColor(QPalette::Text, Qt::white);
    QApplication::setPalette(dark);
    QApplication::processEvents();
    EXPECT_EQ(window->skinVariant(), SkinVariant::Dark);
    EXPECT_LT(columnLightness(), 80);
    EXPECT_TRUE(window->styleSheet().contains(QStringLiteral("#6cc4dd")));
    // The lists, which take the palette, agree with the skin.
    EXPECT_EQ(window->outputList().palette().color(QPalette::Base), dark.color(QPalette::Base));

    QApplication::setPalette(usual);
    QApplication::processEvents();
    EXPECT_EQ(window->skinVariant(), SkinVariant::Light);
    EXPECT_GT(columnLightness(), 160);
    EXPECT_EQ(window->outputList().palette().color(QPalette::Base), usual.color(QPalette::Base));
}

} // namespace
} // namespace wavelory
