#include "app/qt/AddingProgressDialog.h"

#include "app/Texts.h"
#include "app/qt/DialogUnits.h"
#include "app/qt/ProgressWindowParts.h"
#include "app/qt/QtText.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>

namespace wavelory::qt {

AddingProgressDialog::AddingProgressDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setWindowTitle(FromUtf8(texts::kAppTitle));
    setFixedSize(DialogUnits(0, 0, 306, 63).size());
    AddBorder(*this);

    caption_ = new QLabel(QStringLiteral("Adding files..."), this);
    caption_->setObjectName(QStringLiteral("caption"));
    caption_->setTextFormat(Qt::PlainText);
    caption_->setGeometry(DialogUnits(7, 7, 292, 9));

    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("bar"));
    bar_->setTextVisible(false);
    bar_->setGeometry(DialogUnits(7, 18, 292, 14));
    bar_->setValue(0);

    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("cancelButton"));
    cancel_->setGeometry(DialogUnits(127, 40, 50, 16));
    // Enter on the focused button must not cancel either.
    cancel_->setAutoDefault(false);
    connect(cancel_, &QPushButton::clicked, this, [this] { cancelRequested_ = true; });
}

void AddingProgressDialog::setCaption(const QString& caption)
{
    caption_->setText(caption);
}

void AddingProgressDialog::setRange(std::size_t count)
{
    bar_->setRange(0, BarRange(count));
    bar_->setValue(0);
}

void AddingProgressDialog::step()
{
    bar_->setValue(bar_->value() + 1);
}

QString AddingProgressDialog::caption() const
{
    return caption_->text();
}

void AddingProgressDialog::keyPressEvent(QKeyEvent* event)
{
    // Only Cancel stops the work; Enter and Escape do nothing here.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void AddingProgressDialog::closeEvent(QCloseEvent* event)
{
    // Closed by the user: the work is told to stop and ends the window when
    // it has; until then the window only hides.
    cancelRequested_ = true;
    event->accept();
}

void AddingProgressDialog::reject()
{
    // The window belongs to the work, which closes it.
}

AddingProgressWindow::AddingProgressWindow(QWidget* owner, const QString& caption)
    : dialog_(std::make_unique<AddingProgressDialog>())
{
    if (!caption.isEmpty())
        dialog_->setCaption(caption);
    ShowCentred(*dialog_, owner);
}

AddingProgressWindow::~AddingProgressWindow() = default;

void AddingProgressWindow::setCaption(const std::string& caption)
{
    dialog_->setCaption(FromUtf8(caption));
}

void AddingProgressWindow::setRange(std::size_t count)
{
    dialog_->setRange(count);
}

void AddingProgressWindow::step()
{
    dialog_->step();
}

bool AddingProgressWindow::cancelRequested() const
{
    return dialog_->cancelRequested();
}

void AddingProgressWindow::close()
{
    dialog_->hide();
}

} // namespace wavelory::qt
