/*
 * ConversionProgressDialog puts two caption-and-bar pairs on a WorkWindow, the stage above and the
 * batch below, and both bars count in pixels of their width. StageProgress turns each reported
 * position into an optional caption and bar value. ConversionProgressWindow owns the dialog, shows
 * it centred over the owner, forwards each call with UTF-8 captions turned into QString, and only
 * hides the dialog in close().
 */
#include "app/qt/ConversionProgressDialog.h"

#include "app/qt/QtText.h"
#include "app/qt/WindowDragger.h"

#include <QLabel>
#include <QProgressBar>
#include <algorithm>

namespace wavelory::qt {

ConversionProgressDialog::ConversionProgressDialog()
    : WorkWindow(332, 94, 140, 71)
{
    stageCaption_ = addCaption("stageCaption", 7, 7, 318);
    stageBar_ = addBar("stageBar", 7, 17, 318);
    batchCaption_ = addCaption("batchCaption", 7, 39, 318);
    batchBar_ = addBar("batchBar", 7, 49, 318);
    new WindowDragger(this);
}

void ConversionProgressDialog::setStageCaption(const QString& caption)
{
    // A new caption alone sends the stage bar back to zero but keeps its range.
    MoveBar(*stageBar_, 0);
    stageCaption_->setText(caption);
}

void ConversionProgressDialog::beginStage(std::uint64_t total, const QString& caption)
{
    // The stage is measured in pixels of the bar, so each pixel is one step.
    const int width = stageBar_->width();
    // A negative width is clamped to zero before the cast to size_t, which would otherwise wrap to
    // a huge range.
    stageBar_->setRange(0, BarRange(static_cast<std::size_t>(std::max(width, 0))));
    MoveBar(*stageBar_, 0);
    // StageProgress gets the same width, so the bar values it reports are in the bar's units.
    stage_.Begin(total, ToUtf8(caption), width);
    stageCaption_->setText(caption);
}

void ConversionProgressDialog::reportPosition(std::uint64_t position)
{
    const StageProgress::Update update = stage_.Report(position);
    if (update.caption)
        stageCaption_->setText(FromUtf8(*update.caption));
    if (update.bar)
        MoveBar(*stageBar_, std::min(*update.bar, stageBar_->maximum()));
}

void ConversionProgressDialog::setBatchRange(std::size_t count)
{
    // Measured in pixels of the bar, as the stage is: sources in flight move
    // it by the part of them that is done.
    batchCount_ = count;
    // The range follows the bar's width at the moment the batch starts; a later resize does not
    // change it.
    batchBar_->setRange(0, BarRange(static_cast<std::size_t>(std::max(batchBar_->width(), 0))));
    MoveBar(*batchBar_, 0);
}

void ConversionProgressDialog::setBatchCaption(const QString& caption)
{
    batchCaption_->setText(caption);
}

void ConversionProgressDialog::setBatchDone(double sources)
{
    // No sources means a full bar. Otherwise the done fraction is clamped to 0..1: with 4 sources
    // and 1.5 done, part is 0.375.
    const double part =
        batchCount_ == 0 ? 1.0 : std::clamp(sources / static_cast<double>(batchCount_), 0.0, 1.0);
    // The cast truncates: 0.375 of a maximum of 300 is 112.5, which moves the bar to 112.
    MoveBar(*batchBar_, static_cast<int>(part * batchBar_->maximum()));
}

QString ConversionProgressDialog::stageCaption() const
{
    return stageCaption_->text();
}

QString ConversionProgressDialog::batchCaption() const
{
    return batchCaption_->text();
}

ConversionProgressWindow::ConversionProgressWindow(QWidget* owner)
    : dialog_(std::make_unique<ConversionProgressDialog>())
{
    // The window appears as soon as it is built, before any stage or batch is reported.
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

void ConversionProgressWindow::setBatchDone(double sources)
{
    dialog_->setBatchDone(sources);
}

void ConversionProgressWindow::close()
{
    dialog_->hide();
}

} // namespace wavelory::qt
