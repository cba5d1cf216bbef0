/*
 * HelpWindow shows the bundled help page in a text browser. Under a dark palette it catches the
 * page's load and swaps its style block for a dark style sheet; a palette change that flips
 * darkness reloads the page where it was scrolled to. HelpViewer holds the window through a
 * QPointer, which empties when the window, deleted on close, goes away. On a new show it sizes the
 * window with pageSize and places it with HelpPlacement beside the main window.
 */
#include "app/qt/HelpWindow.h"

#include "app/qt/Skin.h"

#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QTextDocument>
#include <QUrl>
#include <algorithm>
#include <memory>

namespace wavelory::qt {

namespace {

const QString kPage = QStringLiteral("qrc:/help/wavelory-help.html");
const QString kDarkStyle = QStringLiteral(":/help/wavelory-help-dark.css");
// A line of the page holds about this many characters.
constexpr int kLineCharacters = 88;
// Between the help window and the main window, and the screen's edges.
constexpr int kWindowGap = 8;

bool IsDark(const QWidget& widget)
{
    return SkinVariantFor(widget.palette()) == SkinVariant::Dark;
}

// The page with its style sheet swapped for the dark one.
QString WithDarkStyle(const QString& page)
{
    QFile style(kDarkStyle);
    // If the dark sheet cannot be read, the page keeps its own colours.
    if (!style.open(QIODevice::ReadOnly))
        return page;
    // The greedy pattern spans from the first <style to the last </style>, so all style blocks
    // give way to the single dark one.
    static const QRegularExpression kStyleBlock(
        QStringLiteral("<style[^>]*>.*</style>"), QRegularExpression::DotMatchesEverythingOption);
    QString dark = page;
    dark.replace(kStyleBlock,
        QStringLiteral("<style type=\"text/css\">\n") + QString::fromUtf8(style.readAll()) +
            QStringLiteral("</style>"));
    return dark;
}

} // namespace

HelpWindow::HelpWindow(QWidget* parent)
    : QTextBrowser(parent)
{
    // Closing destroys the window, which empties HelpViewer's pointer so that the next show builds
    // a new one.
    setAttribute(Qt::WA_DeleteOnClose);
    // The window is top-level even when it has a parent.
    setWindowFlag(Qt::Window);
    setWindowTitle(QStringLiteral("Wavelory Help"));
    setWindowIcon(SvgIcon(QStringLiteral("wavelory")));
    // Web and mail links go to the desktop's programs; links within the
    // page stay here.
    setOpenExternalLinks(true);
    // dark_ must be set before setSource, because loading the page goes through loadResource,
    // which reads it.
    dark_ = IsDark(*this);
    setSource(QUrl(kPage));
    // This is a first size only; HelpViewer::show sizes the window again for the screen it opens
    // on.
    resize(pageSize(QSize(1200, 900)));
    // A window for reading: Esc, Ctrl+W and the desktop's own close key put
    // it away. One shortcut for them all, as two with the same key would
    // silence each other.
    QList<QKeySequence> keys = {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)};
    for (const QKeySequence& key : QKeySequence::keyBindings(QKeySequence::Close)) {
        if (!keys.contains(key))
            keys << key;
    }
    auto* closer = new QShortcut(this);
    closer->setKeys(keys);
    connect(closer, &QShortcut::activated, this, &QWidget::close);
}

QVariant HelpWindow::loadResource(int type, const QUrl& name)
{
    QVariant resource = QTextBrowser::loadResource(type, name);
    // Only the help page's own HTML changes, and only when dark; images and other pages pass
    // through as loaded.
    if (type != QTextDocument::HtmlResource || !dark_ || name.path() != QUrl(kPage).path())
        return resource;
    // The resource comes either as bytes, read as UTF-8, or as a string.
    const QString page = resource.typeId() == QMetaType::QByteArray
        ? QString::fromUtf8(resource.toByteArray())
        : resource.toString();
    return WithDarkStyle(page);
}

void HelpWindow::changeEvent(QEvent* event)
{
    QTextBrowser::changeEvent(event);
    // Only a change of darkness reloads the page; other palette changes leave it alone.
    if (event->type() == QEvent::PaletteChange && IsDark(*this) != dark_) {
        dark_ = !dark_;
        restyle();
    }
}

void HelpWindow::restyle()
{
    // reload goes back through loadResource with the new dark_ and resets the scroll position, so
    // the position is kept and restored.
    const int at = verticalScrollBar()->value();
    QTextBrowser::reload();
    verticalScrollBar()->setValue(at);
}

QSize HelpWindow::pageSize(const QSize& room) const
{
    const int chrome = 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
    const int margins = static_cast<int>(2 * document()->documentMargin());
    // With an average character width of 7, the width is 616 plus margins and chrome, capped at
    // the room's width.
    const int width = std::min(
        room.width(), fontMetrics().averageCharWidth() * kLineCharacters + margins + chrome);
    // A clone is laid out at the text width to learn the page's height without disturbing the page
    // on show.
    const std::unique_ptr<QTextDocument> page(document()->clone());
    page->setDefaultFont(document()->defaultFont());
    page->setTextWidth(width - chrome);
    const int height = static_cast<int>(page->size().height()) + 2 * frameWidth();
    return {width, std::min(room.height(), height)};
}

QRect HelpPlacement(const QRect& main, const QSize& size, const QRect& screen)
{
    const QSize fitted = size.boundedTo(screen.size());
    // With a screen from 0 to 1079 and a fitted height of 900, the top follows the main window's
    // top but stays between 0 and 180.
    const int top = std::clamp(main.top(), screen.top(), screen.bottom() + 1 - fitted.height());
    const int rightRoom = screen.right() - main.right() - kWindowGap;
    const int leftRoom = main.left() - screen.left() - kWindowGap;
    int left = 0;
    // The right side is tried first, then the left; if neither has room, the window goes against
    // the screen edge of the roomier side.
    if (rightRoom >= fitted.width())
        left = main.right() + 1 + kWindowGap;
    else if (leftRoom >= fitted.width())
        left = main.left() - kWindowGap - fitted.width();
    else if (rightRoom >= leftRoom)
        left = screen.right() + 1 - fitted.width();
    else
        left = screen.left();
    return {QPoint(left, top), fitted};
}

bool HelpViewer::raiseOpenWindow()
{
    if (!window_)
        return false;
    // A minimized window is restored before it is raised.
    if (window_->isMinimized())
        window_->showNormal();
    window_->show();
    window_->raise();
    window_->activateWindow();
    return true;
}

void HelpViewer::show(const QWidget* beside)
{
    if (raiseOpenWindow())
        return;
    window_ = new HelpWindow;
    const QScreen* screen = beside ? beside->screen() : QGuiApplication::primaryScreen();
    // Without a screen, the window keeps its first size and the place the window manager gives it.
    if (screen) {
        const QRect room =
            screen->availableGeometry().adjusted(kWindowGap, kWindowGap, -kWindowGap, -kWindowGap);
        // The window manager's frame is not known before the window shows;
        // the main window's own frame stands in for it.
        const QSize frame = beside ? beside->frameGeometry().size() - beside->size() : QSize();
        const QSize size = window_->pageSize(room.size() - frame);
        // Without a window to go beside, a 1×1 rectangle at the room's centre stands in for it.
        const QRect main = beside ? beside->frameGeometry() : QRect(room.center(), QSize(1, 1));
        // Placement counts the frame, but resize takes the size without it.
        const QRect placed = HelpPlacement(main, size + frame, room);
        window_->resize(size);
        window_->move(placed.topLeft());
    }
    window_->show();
}

void HelpViewer::close()
{
    if (window_)
        window_->close();
}

} // namespace wavelory::qt
