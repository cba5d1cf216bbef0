/*
 * Carries out the commands the main window offers. run() returns at once while the window is
 * disabled, has the player release any file the command may rewrite or remove, then hands each
 * command to one member: conversions go to batch_, added paths go to intake_, and file work goes
 * through dialogs_, shell_ and the files helpers. Rows in the source and output lists carry ids
 * that point into sources_, which owns the SourceFile objects. So every member that removes rows
 * also removes the matching entries, matching them by id rather than by row.
 */
#include "app/Texts.h"
#include "app/qt/AboutBox.h"
#include "app/qt/Dialogs.h"
#include "app/qt/EventPump.h"
#include "app/qt/MainWindow.h"
#include "app/qt/MergeMp3Dialog.h"
#include "app/qt/OptionsDialog.h"
#include "app/qt/QtText.h"
#include "app/qt/Settings.h"
#include "app/qt/Shell.h"
#include "app/qt/SortableListView.h"
#include "app/qt/WaitCursor.h"
#include "app/qt/WebActions.h"
#include "core/common/FileSystem.h"

#include <QDir>
#include <algorithm>

namespace wavelory::qt {

namespace {

// Filters offered when adding files. One filter may hold several patterns separated by semicolons,
// as in the first entry's *.swf;*.flv.
const QList<FileFilter> kSourceFilters = {
    {QStringLiteral("SWF and FLV Files"), QStringLiteral("*.swf;*.flv")},
    {QStringLiteral("SWF Files (*.swf)"), QStringLiteral("*.swf")},
    {QStringLiteral("FLV Files (*.flv)"), QStringLiteral("*.flv")},
    // Beyond the movies themselves: projectors and archives that hold them.
    {QStringLiteral("Projectors and Archives"),
        QStringLiteral("*.exe;*.zip;*.swc;*.air;*.7z;*.tar;*.tar.gz;*.tgz;*.tar.xz;*.txz")},
    {QStringLiteral("All Files (*.*)"), QStringLiteral("*.*")},
};

// The types an output is saved as, each with its extension.
struct OutputType {
    OutputFormat format;
    const char* filter;
    const char* suffix;
};
// One entry per format. SaveAsFilters and SuffixOf both look formats up here, so a format missing
// from this table gets no filter of its own and an empty suffix.
constexpr OutputType kOutputTypes[] = {
    {OutputFormat::Mp3, "MP3 files (*.mp3)", "mp3"},
    {OutputFormat::Wav, "WAV files (*.wav)", "wav"},
    {OutputFormat::Flac, "FLAC files (*.flac)", "flac"},
    {OutputFormat::Aac, "AAC files (*.aac)", "aac"},
};

// The output's own type first, then the other types, then every file.
QList<FileFilter> SaveAsFilters(OutputFormat own)
{
    QList<FileFilter> filters;
    // Two passes over the table: the first keeps only the entry matching own, the second keeps
    // every other entry. For own = Wav the order comes out WAV, MP3, FLAC, AAC.
    for (const bool first : {true, false}) {
        for (const OutputType& type : kOutputTypes) {
            if ((type.format == own) == first)
                filters.push_back({QString::fromLatin1(type.filter),
                    QStringLiteral("*.") + QLatin1String(type.suffix)});
        }
    }
    // The catch-all filter always comes last, so the list is never empty, even for a format
    // missing from the table.
    filters.push_back({QStringLiteral("All files (*)"), QStringLiteral("*")});
    return filters;
}

QString SuffixOf(OutputFormat format)
{
    for (const OutputType& type : kOutputTypes) {
        if (type.format == format)
            return QLatin1String(type.suffix);
    }
    // A format missing from the table gives an empty default suffix.
    return {};
}

} // namespace

void MainWindow::run(Command command)
{
    // Work in progress handles events; nothing else may start meanwhile.
    if (!isEnabled())
        return;
    // This runs before the switch, so a command that removes or rewrites an output's file finds
    // the file already released by the player.
    stopPlayerFor(command);
    switch (command) {
    case Command::AddFiles:
        return addFiles();
    case Command::AddFolder:
        return addFolder();
    case Command::PlaySource:
        return playSource();
    case Command::Remove:
        return removeSource();
    case Command::RemoveAll:
        return removeAll();
    case Command::ConvertSelectedToMp3:
        return batch_->convertSelected(OutputFormat::Mp3);
    case Command::ConvertSelectedToWav:
        return batch_->convertSelected(OutputFormat::Wav);
    case Command::ConvertSelectedToFlac:
        return batch_->convertSelected(OutputFormat::Flac);
    case Command::KeepSelectedOriginal:
        return keepSelectedOriginal();
    case Command::ConvertAllToMp3:
        return batch_->convertAll(OutputFormat::Mp3);
    case Command::ConvertAllToWav:
        return batch_->convertAll(OutputFormat::Wav);
    case Command::ConvertAllToFlac:
        return batch_->convertAll(OutputFormat::Flac);
    case Command::KeepAllOriginal:
        // Keeping the original takes an OutputChoice instead of a format, through the overload of
        // convertAll that accepts one.
        return batch_->convertAll(OutputChoice::Original());
    case Command::BrowseSourceFolder:
        return browseSourceFolder();
    case Command::SourceDetails:
        return showSourceDetails();
    case Command::PlayOutput:
        return playOutput();
    case Command::DeleteOutputs:
        return deleteOutputs();
    case Command::SaveOutputAs:
        return saveOutputAs();
    case Command::BrowseOutputFolder:
        return browseOutputFolder();
    case Command::MergeMp3:
        return mergeMp3();
    case Command::HelpTopics: {
        // The cursor object lives until help_.show returns, so the wait cursor spans exactly that
        // call.
        const ScopedWaitCursor wait;
        return help_.show(this);
    }
    case Command::TellAFriend:
        return TellAFriend(shell_);
    case Command::Feedback:
        return OpenFeedback(shell_);
    case Command::Homepage:
        return OpenHomepage(shell_);
    case Command::CheckLatestVersion:
        return CheckLatestVersion(shell_);
    case Command::Options:
        return editOptions();
    case Command::About:
        return about();
    }
}

void MainWindow::addFiles()
{
    // The user is asked first; the wait cursor belongs to the adding.
    const QStringList chosen = dialogs_.chooseOpenFiles(this, kSourceFilters);
    // An empty list ends the command; nothing is added.
    if (chosen.isEmpty())
        return;
    // Pending window events are handled before the wait cursor and the adding start.
    PumpWindowEvents();
    const ScopedWaitCursor wait;
    // Each chosen QString is turned into the core's std::string path form by ToPath, keeping the
    // dialog's order.
    std::vector<std::string> paths;
    paths.reserve(static_cast<std::size_t>(chosen.size()));
    for (const QString& path : chosen)
        paths.push_back(ToPath(path));
    intake_->addPaths(paths);
}

void MainWindow::addFolder()
{
    const std::optional<QString> chosen =
        dialogs_.browseForFolder(this, QStringLiteral("Please choose a folder:"), lastFolder_);
    if (!chosen)
        return;
    // The remembered folder uses forward slashes and ends in one. For example, a choice of
    // C:\Music is stored as C:/Music/, while intake_ still receives the path as chosen.
    lastFolder_ = QDir::fromNativeSeparators(*chosen);
    if (!lastFolder_.endsWith(QLatin1Char('/')))
        lastFolder_ += QLatin1Char('/');
    settings::SetFolder(lastFolder_);
    PumpWindowEvents();
    intake_->addFolder(ToPath(*chosen));
}

void MainWindow::playSource()
{
    // A null source ends the command, as does an entry inside an archive.
    const SourceFile* source = sourceOfRow(sourceList_->firstSelectedRow());
    // A movie inside an archive is no file a program could open.
    if (!source || source->entry)
        return;
    const ScopedWaitCursor wait;
    // A movie no program takes is played by the web browser.
    openWithProgram(source->path, true);
}

void MainWindow::removeSource()
{
    const int row = sourceList_->firstSelectedRow();
    if (row < 0) {
        ui_->showMessage(std::string(texts::kSelectFileFirst), MessageIcon::Information);
        return;
    }
    // The id is read before the row goes; afterwards idAt(row) would name the row that moved up
    // into its place.
    const std::uint64_t id = sourceList_->idAt(row).source;
    // The output list shows the selected source's outputs, so it is emptied before that source
    // disappears.
    outputList_->removeAllRows();
    {
        // Removing the selected row must not show another row's outputs.
        const QSignalBlocker quiet(sourceList_);
        sourceList_->removeRow(row);
        sourceList_->clearSelection();
    }
    // The source is matched by id rather than by row, because sorting can put the list's rows in a
    // different order from sources_.
    std::erase_if(sources_, [id](const auto& entry) { return entry->id == id; });
    // Rows from the removed position on take new numbers; rows above it keep theirs.
    sourceList_->renumberFrom(row);
}

void MainWindow::removeAll()
{
    if (sourceList_->rowCount() == 0) {
        ui_->showMessage(std::string(texts::kNoFilesInList), MessageIcon::Information);
        return;
    }
    const ScopedWaitCursor wait;
    outputList_->removeAllRows();
    {
        // Selection-change handlers stay silent while every row goes.
        const QSignalBlocker quiet(sourceList_);
        sourceList_->removeAllRows();
    }
    // Rows are removed before the entries they point to.
    sources_.clear();
}

void MainWindow::browseSourceFolder()
{
    // An archive's entry shows the archive in its folder.
    if (const SourceFile* source = sourceOfRow(sourceList_->firstSelectedRow()))
        showInFileManager(source->path);
}

const ExtractedSound* MainWindow::firstSelectedOutput() const
{
    return outputOfRow(outputList_->firstSelectedRow());
}

void MainWindow::playOutput()
{
    const ScopedWaitCursor wait;
    const ExtractedSound* output = firstSelectedOutput();
    // Outputs are never handed to the browser; only their associated program is tried.
    if (output && output->onDisk)
        openWithProgram(output->path, false);
}

void MainWindow::browseOutputFolder()
{
    const ExtractedSound* output = firstSelectedOutput();
    if (output && output->onDisk)
        showInFileManager(output->path);
}

void MainWindow::saveOutputAs()
{
    const ExtractedSound* output = firstSelectedOutput();
    if (!output || !output->onDisk)
        return;
    // The dialog starts at the output's own path, offers its format's filter first, and uses its
    // format's suffix by default.
    const std::optional<QString> chosen = dialogs_.chooseSaveFile(
        this, FromPath(output->path), SaveAsFilters(output->format), SuffixOf(output->format));
    if (!chosen)
        return;
    const std::string target = ToPath(*chosen);
    // Copying a file onto itself, under any name, would destroy it.
    if (files::SamePath(target, output->path) || files::SameFile(target, output->path)) {
        dialogs_.message(this, QStringLiteral("You should choose a different file name."),
            MessageIcon::Exclamation);
        return;
    }
    const ScopedWaitCursor wait;
    if (!files::Copy(output->path, target, true)) {
        dialogs_.message(this, QStringLiteral("Failed to copy file."), MessageIcon::Exclamation);
    }
}

void MainWindow::deleteOutputs()
{
    // doomed and names are filled together, so names[i] is the file name of row doomed[i]. Outputs
    // that are not on disk are left out of both.
    std::vector<int> doomed;
    std::vector<std::string> names;
    for (const int row : outputList_->selectedRows()) {
        const ExtractedSound* output = outputOfRow(row);
        if (output && output->onDisk) {
            doomed.push_back(row);
            names.push_back(files::FileName(output->path));
        }
    }
    if (doomed.empty())
        return;
    if (dialogs_.message(this, FromUtf8(texts::MoveToTrashQuestion(names)), MessageIcon::Question,
            MessageButtons::YesNo) != MessageAnswer::Yes)
        return;

    // Each call looks the row's output up again; a row without an output gives an empty path.
    const auto pathOfRow = [this](int row) {
        const ExtractedSound* output = outputOfRow(row);
        return output ? output->path : std::string();
    };
    // The rows whose files are gone, and those the Trash did not take.
    std::vector<int> gone;
    std::vector<int> refused;
    {
        const ScopedWaitCursor wait;
        for (const int row : doomed) {
            const std::string path = pathOfRow(row);
            // A row counts as gone when the Trash took its file, or when nothing exists under that
            // name any more.
            if (shell_.moveToTrash(FromPath(path)) || !files::NameTaken(path))
                gone.push_back(row);
            else
                refused.push_back(row);
        }
    }
    // Where there is no Trash, the files go for good only when the user
    // says so again.
    if (!refused.empty()) {
        names.clear();
        for (const int row : refused)
            names.push_back(files::FileName(pathOfRow(row)));
        if (dialogs_.message(this, FromUtf8(texts::DeleteForGoodQuestion(names)),
                MessageIcon::Question, MessageButtons::YesNo) == MessageAnswer::Yes) {
            const ScopedWaitCursor wait;
            for (const int row : refused) {
                const std::string path = pathOfRow(row);
                // The same rule applies as for the Trash: the row counts as gone if the file was
                // removed or is no longer there.
                if (files::Remove(path) || !files::NameTaken(path))
                    gone.push_back(row);
            }
        }
    }
    if (gone.empty())
        return;
    // gone holds the rows the Trash took, then the rows removed for good. For example, doomed 1,
    // 4, 6 with only 4 refused gives 1, 6, 4; sorted this becomes 1, 4, 6, and the rows are then
    // removed in the order 6, 4, 1.
    std::sort(gone.begin(), gone.end());

    // Rows name their outputs by id, so taking one output out of its
    // source's list leaves every other row on its own. Bottom up, so that
    // the rows still to go keep their indexes.
    for (auto row = gone.rbegin(); row != gone.rend(); ++row) {
        const RowId id = outputList_->idAt(*row);
        if (SourceFile* source = FindSourceById(sources_, id.source))
            RemoveOutput(*source, id.output);
        outputList_->removeRow(*row);
    }
    // After the sort, front() is the lowest removed row, so every row from there down is
    // renumbered.
    outputList_->renumberFrom(gone.front());
}

void MainWindow::mergeMp3()
{
    MergeMp3Dialog dialog(
        sources_, shell_, dialogs_, [this] { run(Command::HelpTopics); }, this);
    dialog.exec();
}

void MainWindow::keepSelectedOriginal()
{
    // As the command line's "--to original": MP3 sounds are copied and the
    // others saved without a lossy encoding again. The other commands
    // convert as before.
    batch_->convertSelected(OutputChoice::Original());
}

void MainWindow::editOptions()
{
    OptionsDialog dialog(settings::Options(), dialogs_, this);
    // A cancelled dialog leaves the stored options as they were.
    if (dialog.exec() != QDialog::Accepted)
        return;
    const WindowOptions options = dialog.options();
    // The options are stored first and then applied to the running batch.
    settings::SetOptions(options);
    ApplyWindowOptions(options, *batch_);
}

void MainWindow::about()
{
    AboutBox box(shell_, dialogs_, this);
    box.exec();
}

} // namespace wavelory::qt
