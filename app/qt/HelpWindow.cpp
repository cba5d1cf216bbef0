#include "app/qt/HelpWindow.h"

#include "app/qt/Skin.h"

#include <QShortcut>
#include <QUrl>

namespace wavelory::qt {

HelpWindow::HelpWindow(QWidget* parent)
    : QTextBrowser(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::Window);
    setWindowTitle(QStringLiteral("Wavelory Help"));
    setWindowIcon(SvgIcon(QStringLiteral("wavelory")));
    // Web and mail links go to the desktop's programs; links within the
    // page stay here.
    setOpenExternalLinks(true);
    setSource(QUrl(QStringLiteral("qrc:/help/wavelory-help.html")));
    resize(780, 640);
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

bool HelpViewer::raiseOpenWindow()
{
    if (!window_)
        return false;
    if (window_->isMinimized())
        window_->showNormal();
    window_->show();
    window_->raise();
    window_->activateWindow();
    return true;
}

void HelpViewer::show()
{
    if (raiseOpenWindow())
        return;
    window_ = new HelpWindow;
    window_->show();
}

void HelpViewer::showMaximized()
{
    if (raiseOpenWindow())
        return;
    window_ = new HelpWindow;
    window_->showMaximized();
}

void HelpViewer::close()
{
    if (window_)
        window_->close();
}

} // namespace wavelory::qt
