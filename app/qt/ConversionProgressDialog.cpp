#include "app/qt/ConversionProgressDialog.h"

#include "app/Texts.h"
#include "app/qt/DialogUnits.h"
#include "app/qt/ProgressWindowParts.h"
#include "app/qt/QtText.h"
#include "app/qt/WindowDragger.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>

namespace wavelory::qt {

ConversionProgressDialog::ConversionProgressDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setWindowTitle(FromUtf8(texts::kAppTitle));
    setFixedSize(DialogUnits(0, 0, 332, 94).size());
    AddBorder(*this);

    stageCaption_ = new QLabel(this);
    stageCaption_->setObjectName(QStringLiteral("stageCaption"));
    stageCaption_->setTextFormat(Qt::PlainText);
    stageCaption_->setGeometry(DialogUnits(7, 7, 318, 9));

    stageBar_ = new QProgressBar(this);
    stageBar_->setObjectName(QStringLiteral("stageBar"));
    stageBar_->setTextVisible(false);
    stageBar_->setGeometry(DialogUnits(7, 17, 318, 14));
    stageBar_->setValue(0);

    batchCaption_ = new QLabel(this);
    batchCaption_->setObjectName(QStringLiteral("batchCaption"));
    batchCaption_->setTextFormat(Qt::PlainText);
    batchCaption_->setGeometry(DialogUnits(7, 39, 318, 9));

    batchBar_ = new QProgressBar(this);
    batchBar_->setObjectName(QStringLiteral("batchBar"));
    batchBar_->setTextVisible(false);
    batchBar_->setGeometry(DialogUnits(7, 49, 318, 14));
    batchBar_->setValue(0);

    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("cancelButton"));
    cancel_->setGeometry(DialogUnits(140, 71, 50, 16));
    // Enter on the focused button must not cancel either.
    cancel_->setAutoDefault(false);
    connect(cancel_, &QPushButton::clicked, this, [this] { cancelRequested_ = true; });

    new WindowDragger(this);
}

void ConversionProgressDialog::setStageCaption(const QString& caption)
{
    stageBar_->setValue(0);
    stageCaption_->setText(caption);
}

void ConversionProgressDialog::beginStage(std::uint64_t total, const QString& caption)
{
    // The stage is measured in pixels of the bar, so each pixel is one step.
    const int width = stageBar_->width();
    stageBar_->setRange(0, BarRange(static_cast<std::size_t>(std::max(width, 0))));
    stageBar_->setValue(0);
    stage_.Begin(total, ToUtf8(caption), width);
    stageCaption_->setText(caption);
}

void ConversionProgressDialog::reportPosition(std::uint64_t position)
{
    const StageProgress::Update update = stage_.Report(position);
    if (update.caption)
        stageCaption_->setText(FromUtf8(*update.caption));
    if (update.bar)
        stageBar_->setValue(std::min(*update.bar, stageBar_->maximum()));
}

void ConversionProgressDialog::setBatchRange(std::size_t count)
{
    batchBar_->setRange(0, BarRange(count));
    batchBar_->setValue(0);
}

void ConversionProgressDialog::setBatchCaption(const QString& caption)
{
    batchCaption_->setText(caption);
}

void ConversionProgressDialog::stepBatch()
{
    batchBar_->setValue(batchBar_->value() + 1);
}

QString ConversionProgressDialog::stageCaption() const
{
    return stageCaption_->text();
}

QString ConversionProgressDialog::batchCaption() const
{
    return batchCaption_->text();
}

void ConversionProgressDialog::keyPressEvent(QKeyEvent* event)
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

void ConversionProgressDialog::closeEvent(QCloseEvent* event)
{
    // Closed by the user: the work is told to stop and ends the window when
    // it has; until then the window only hides.
    cancelRequested_ = true;
    event->accept();
}

void ConversionProgressDialog::reject()
{
    // The window belongs to the work, which closes it.
}

ConversionProgressWindow::ConversionProgressWindow(QWidget* owner)
    : dialog_(std::make_unique<ConversionProgressDialog>())
{
    ShowCentred(*dialog_, owner);
}

ConversionProgressWindow::~ConversionProgressWindow() = default;

void ConversionProgressWindow::setStageCaption(const std::string& caption)
{
    dialog_->setStageCaption(FromUtf8(caption));
}

void ConversionProgressWindow::beginStage(std::uint64_t total, const std::string& caption)
{
    dialog_->beginStage(total, FromUtf8(caption));
}

void ConversionProgressWindow::reportPosition(std::uint64_t position)
{
    dialog_->reportPosition(position);
}

bool ConversionProgressWindow::cancelRequested() const
{
    return dialog_->cancelRequested();
}

void ConversionProgressWindow::setBatchRange(std::size_t count)
{
    dialog_->setBatchRange(count);
}

void ConversionProgressWindow::setBatchCaption(const std::string& caption)
{
    dialog_->setBatchCaption(FromUtf8(caption));
}

void ConversionProgressWindow::stepBatch()
{
    dialog_->stepBatch();
}

void ConversionProgressWindow::close()
{
    dialog_->hide();
}

} // namespace wavelory::qt
