/*
 * Reports the main window's work outside its two lists. A summary bar shows the last batch or a
 * one-line message, and a details dialog shows the text for a source or for a batch. Failure to
 * open a file, or to show it in the file manager, turns into a message in that bar.
 * createStatusViews creates the bar, connects the bar's requests and the UI's batch-summary
 * handler to the members here, and puts Enter shortcuts on sourceList_. It therefore needs ui_ and
 * sourceList_ to exist already.
 */
#include "app/Texts.h"
#include "app/qt/BatchSummaryBar.h"
#include "app/qt/DesktopNotifier.h"
#include "app/qt/DetailsDialog.h"
#include "app/qt/MainWindow.h"
#include "app/qt/QtText.h"
#include "app/qt/Shell.h"
#include "app/qt/SortableListView.h"
#include "core/common/FileSystem.h"

#include <QShortcut>
#include <algorithm>

// What the main window tells of its work beyond the lists: the summary of
// the last batch, the details of a source or a batch, the desktop's notices
// and what the desktop could not do.
namespace wavelory::qt {

void MainWindow::createStatusViews()
{
    summaryBar_ = new BatchSummaryBar(this);
    connect(
        summaryBar_, &BatchSummaryBar::showFolderRequested, this, &MainWindow::showSummaryFolder);
    connect(summaryBar_, &BatchSummaryBar::detailsRequested, this, &MainWindow::showBatchDetails);
    connect(summaryBar_, &BatchSummaryBar::dismissed, this, &MainWindow::layOutControls);
    // ui_ hands each finished batch's summary to the bar through this handler.
    ui_->setBatchSummaryHandler([this](const BatchSummary& summary) { showBatchSummary(summary); });

    // Enter on a source opens its details; a double click still plays it.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        // The shortcut belongs to sourceList_ and has a widget context, so Enter opens details
        // only while the source list has focus.
        auto* shortcut = new QShortcut(QKeySequence(key), sourceList_);
        shortcut->setContext(Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] { run(Command::SourceDetails); });
    }
}

void MainWindow::setDesktopNotifier(std::unique_ptr<DesktopNotifier> notifier)
{
    // The window owns the notifier; ui_ gets only a raw pointer, which stays valid while notifier_
    // holds the notifier.
    notifier_ = std::move(notifier);
    ui_->setDesktopNotifier(notifier_.get());
}

DetailsDialog* MainWindow::detailsDialog() const
{
    return details_;
}

void MainWindow::showBatchSummary(const BatchSummary& summary)
{
    summaryBar_->showSummary(summary);
    // The controls are laid out again whenever the bar's content changes; dismissing the bar does
    // the same through its connected signal.
    layOutControls();
}

void MainWindow::tellInWindow(const std::string& text)
{
    summaryBar_->showMessage(FromUtf8(text));
    layOutControls();
}

void MainWindow::showBatchDetails()
{
    if (const BatchSummary* summary = summaryBar_->summary())
        openDetails(QStringLiteral("Batch Details"), texts::BatchDetails(*summary));
}

void MainWindow::showSummaryFolder()
{
    const BatchSummary* summary = summaryBar_->summary();
    // No folder is shown when the summary names no first output.
    if (summary && !summary->firstOutput.empty())
        showInFileManager(summary->firstOutput);
}

void MainWindow::showSourceDetails()
{
    const SourceFile* source = sourceOfRow(sourceList_->firstSelectedRow());
    if (!source)
        return;
    openDetails(FromUtf8(texts::ShortNameOf(*source)),
        texts::SourceDetails(*source, batch_->lastOutcome(source->id)));
}

void MainWindow::openDetails(const QString& title, const std::string& text)
{
    // One details window at a time: the new one takes the old one's place.
    if (details_)
        details_->deleteLater();
    details_ = new DetailsDialog(title, FromUtf8(text), this);
    // The dialog frees itself when the user closes it.
    details_->setAttribute(Qt::WA_DeleteOnClose);
    details_->open();
}

void MainWindow::openWithProgram(const std::string& path, bool browserAtLast)
{
    const std::string name = files::FileName(path);
    const QString file = FromPath(path);
    // A missing file is reported as gone, rather than as having no program. When browserAtLast is
    // false, only the associated program is tried.
    if (!files::Exists(path))
        tellInWindow(texts::FileIsGone(name));
    else if (!ShellSucceeded(shell_.openWithAssociatedProgram(file)) &&
        !(browserAtLast && ShellSucceeded(shell_.openInBrowser(file))))
        tellInWindow(texts::NoProgramToOpen(name));
}

void MainWindow::showInFileManager(const std::string& path)
{
    const std::string name = files::FileName(path);
    if (!files::Exists(path))
        tellInWindow(texts::FileIsGone(name));
    else if (!ShellSucceeded(shell_.showInExplorer(FromPath(path))))
        tellInWindow(texts::FileManagerCouldNotShow(name));
}

} // namespace wavelory::qt
