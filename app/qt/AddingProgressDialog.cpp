/*
 * AddingProgressDialog puts one caption and one bar on a WorkWindow. AddingProgressWindow owns it,
 * shows it centred over the owner as it is created, and forwards each AddingProgress call, turning
 * UTF-8 captions into QString. close() only hides the dialog; the dialog is destroyed with its
 * wrapper.
 */
#include "app/qt/AddingProgressDialog.h"

#include "app/qt/QtText.h"

#include <QLabel>
#include <QProgressBar>

namespace wavelory::qt {

AddingProgressDialog::AddingProgressDialog()
    : WorkWindow(306, 63, 127, 40)
{
    caption_ = addCaption("caption", 7, 7, 292);
    caption_->setText(QStringLiteral("Adding files..."));
    bar_ = addBar("bar", 7, 18, 292);
}

void AddingProgressDialog::setCaption(const QString& caption)
{
    caption_->setText(caption);
}

void AddingProgressDialog::setRange(std::size_t count)
{
    // A new range also resets the bar to zero, so a second use starts empty.
    bar_->setRange(0, BarRange(count));
    MoveBar(*bar_, 0);
}

void AddingProgressDialog::step()
{
    // Each step moves the bar one unit past its current value.
    MoveBar(*bar_, bar_->value() + 1);
}

QString AddingProgressDialog::caption() const
{
    return caption_->text();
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
    // Hiding rather than deleting keeps dialog() valid until the wrapper itself is destroyed.
    dialog_->hide();
}

} // namespace wavelory::qt
