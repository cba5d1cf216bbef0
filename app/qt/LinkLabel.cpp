#include "app/qt/LinkLabel.h"

#include "app/HyperlinkErrors.h"
#include "app/qt/Dialogs.h"
#include "app/qt/QtText.h"
#include "app/qt/Shell.h"
#include "app/qt/WaitCursor.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace wavelory::qt {

LinkLabel::LinkLabel(
    const QString& text, const QString& url, Shell& shell, Dialogs& dialogs, QWidget* parent)
    : QLabel(text, parent)
    , url_(url)
    , shell_(shell)
    , dialogs_(dialogs)
{
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // A label draws no focus of its own; the keyboard user needs to see it.
    setStyleSheet(QStringLiteral("QLabel { border: 1px solid transparent; }"
                                 "QLabel:focus { border: 1px dotted palette(link); }"));
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    restyle();
}

void LinkLabel::open()
{
    // The wait cursor only while the shell starts the program: not over
    // the message below.
    const int result = [this] {
        const ScopedWaitCursor waitCursor;
        return shell_.openUrl(url_);
    }();
    if (ShellSucceeded(result)) {
        visited_ = true;
        restyle();
        return;
    }
    QApplication::beep();
    dialogs_.message(window(), FromUtf8(HyperlinkFailureMessage(result)), MessageIcon::Exclamation);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // Like a button: the release has to happen over the link.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        event->accept();
        open();
        return;
    }
    QLabel::mouseReleaseEvent(event);
}

void LinkLabel::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        event->accept();
        open();
        return;
    default:
        QLabel::keyPressEvent(event);
    }
}

void LinkLabel::restyle()
{
    // QLabel draws its text in its foreground role.
    setForegroundRole(visited_ ? QPalette::LinkVisited : QPalette::Link);
    update();
}

} // namespace wavelory::qt
