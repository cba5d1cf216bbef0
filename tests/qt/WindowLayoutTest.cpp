#include "app/WebAddresses.h"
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
    const QList<QRect> commands = Geometries(Buttons(*window, "command"));
    const QRect link = Buttons(*window, "link").front()->geometry();
    const QSize least = window->minimumSize();
    ASSERT_EQ(window->size(), least);

    window->resize(least.width() + 140, least.height() + 61);
    const QRect source = window->sourceList().geometry();
    // The output list shares its place with the player under it.
    const QRect output = window->outputList().geometry().united(window->outputPlayer().geometry());
    EXPECT_EQ(source.right(), window->width() - 10);
    EXPECT_EQ(output.bottom(), window->height() - 9);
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

TEST_F(WindowLayoutTest, PlaceSizeMaximisedStateAndColumnsComeBackAtTheNextStart)
{
    const QRect placed(40, 30, 720, 560);
    {
        const auto window = Open();
        window->setGeometry(placed);
        window->sourceList().header()->resizeSection(1, 260);
        window->outputList().header()->resizeSection(7, 333);
        window->close();
    }
    {
        const auto window = Open();
        EXPECT_EQ(window->geometry(), placed);
        EXPECT_FALSE(window->isMaximized());
        EXPECT_EQ(window->sourceList().header()->sectionSize(1), 260);
        EXPECT_EQ(window->outputList().header()->sectionSize(7), 333);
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
    EXPECT_EQ(window->minimumSize(), QSize(kClassicWindowSize.width, kClassicWindowSize.height));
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
