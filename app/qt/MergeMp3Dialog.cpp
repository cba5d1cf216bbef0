/*
 * Builds the Merge MP3 dialog: an ordered list of MP3 outputs to merge, filled from a list of
 * converted sources, with a column of buttons beside each list. Positions are given in dialog
 * units and converted by DialogUnitsX and DialogUnitsY; the button column and the dialog then
 * widen to fit the captions. Each row carries a RowId of source id and output id, and merge()
 * looks the sounds up again in sources_ through SoundsOf. Before MergeMp3Files writes anything,
 * merge() checks for missing inputs, differing parameters, and an output that is one of the
 * inputs. UpdateMp3Commands and UpdateSourceCommands keep the buttons' enabled state in step with
 * the selection, and adding and removing rows updates it directly.
 */
#include "app/qt/MergeMp3Dialog.h"

#include "app/ListColumns.h"
#include "app/MergeChecks.h"
#include "app/RowTexts.h"
#include "app/Texts.h"
#include "app/qt/DialogUnits.h"
#include "app/qt/Dialogs.h"
#include "app/qt/ListFitting.h"
#include "app/qt/QtText.h"
#include "app/qt/Shell.h"
#include "app/qt/SortableListView.h"
#include "app/qt/WaitCursor.h"
#include "core/common/FileSystem.h"
#include "core/merge/MergeMp3Files.h"

#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <cmath>

namespace wavelory::qt {

namespace {

// All measures here are dialog units, not pixels.
constexpr int kDialogWidth = 389;
constexpr int kDialogHeight = 274;
constexpr int kButtonX = 330;
constexpr int kButtonWidth = 52;
constexpr int kButtonHeight = 14;
// Buttons stacked closest are 16 units apart: a font that needs a taller
// button may have up to that, and no more, so that none covers the next.
constexpr int kButtonPitch = 16;

QPushButton* MakeButton(QWidget* parent, const char* caption, int y)
{
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    // Enter must never merge from within a list, so no button is default.
    button->setAutoDefault(false);
    button->setDefault(false);
    // The height is at least kButtonHeight and at most the gap to the next stacked slot. For a
    // button at y 68, that limit is DialogUnitsY(84) minus DialogUnitsY(68).
    const int top = DialogUnitsY(y);
    const int tallest = DialogUnitsY(y + kButtonPitch) - top;
    const int height =
        std::clamp(button->sizeHint().height(), DialogUnitsY(kButtonHeight), tallest);
    // The width is taken as the difference of the two converted edges, so the button's right edge
    // lands where the layout places it.
    button->setGeometry(DialogUnitsX(kButtonX), top,
        DialogUnitsX(kButtonX + kButtonWidth) - DialogUnitsX(kButtonX), height);
    return button;
}

// A caption above a list, which names the list to a screen reader too.
QLabel* MakeListLabel(QWidget* parent, const char* name, const char* caption, int y)
{
    auto* label = new QLabel(QString::fromUtf8(caption), parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    // The label starts at the lists' left edge and spans their width.
    label->setGeometry(DialogUnits(7, y, 316, 9));
    return label;
}

// No caption is cut short, whatever font the desktop gives: the column of
// buttons is as wide as its widest caption needs, at least as the layout
// has it, and the dialog widens with it.
void FitButtonColumn(QDialog& dialog, const std::vector<QPushButton*>& buttons)
{
    const int left = DialogUnitsX(kButtonX);
    // The column's width starts at its layout width, so captions that fit never shrink it.
    int width = DialogUnitsX(kButtonX + kButtonWidth) - left;
    for (const QPushButton* button : buttons)
        width = std::max(width, button->sizeHint().width());
    for (QPushButton* button : buttons)
        button->resize(width, button->height());
    // The right margin keeps the layout's gap of 7 units beside the column. A caption that needs
    // 10 more pixels therefore makes the dialog 10 pixels wider.
    const int rightMargin = DialogUnitsX(kDialogWidth) - DialogUnitsX(kButtonX + kButtonWidth);
    dialog.setFixedSize(left + width + rightMargin, DialogUnitsY(kDialogHeight));
}

void UpdateMp3Commands(MergeMp3Dialog& dialog)
{
    using Button = MergeMp3Dialog::Button;
    const bool selected = dialog.mp3List().firstSelectedRow() >= 0;
    // These four commands act on a selection; Remove All depends only on whether any rows exist,
    // and Merge is left to the callers.
    for (Button which : {Button::PlayMp3, Button::Up, Button::Down, Button::Remove})
        dialog.button(which).setEnabled(selected);
    dialog.button(Button::RemoveAll).setEnabled(dialog.mp3List().rowCount() > 0);
}

void UpdateSourceCommands(MergeMp3Dialog& dialog, const SourceCollection& sources)
{
    using Button = MergeMp3Dialog::Button;
    const int row = dialog.sourceList().firstSelectedRow();
    dialog.button(Button::AddMp3).setEnabled(row >= 0);
    // A movie inside an archive is no file a program could open.
    const SourceFile* source =
        row >= 0 ? FindSourceById(sources, dialog.sourceList().idAt(row).source) : nullptr;
    // Play needs a real file, so an archive entry disables it.
    dialog.button(Button::PlaySource).setEnabled(source && !source->entry);
}

// Appends the MP3 files on disk of the sources at `sourceRows`, in order.
void AddMp3Rows(MergeMp3Dialog& dialog, Dialogs& dialogs, const SourceCollection& sources,
    const std::vector<int>& sourceRows)
{
    using Button = MergeMp3Dialog::Button;
    ScopedWaitCursor waitCursor;
    SortableListView& mp3List = dialog.mp3List();
    bool added = false;
    for (const int row : sourceRows) {
        const SourceFile* source = FindSourceById(sources, dialog.sourceList().idAt(row).source);
        if (!source)
            continue;
        for (const ExtractedSound& sound : source->outputs) {
            // Only MP3 outputs still on disk are added; every other output of the source is
            // skipped.
            if (!sound.onDisk || sound.format != OutputFormat::Mp3)
                continue;
            const MergeMp3RowTexts cells =
                MakeMergeMp3RowTexts(static_cast<std::size_t>(mp3List.rowCount()) + 1, sound);
            mp3List.appendRow({source->id, sound.id}, cells);
            added = true;
        }
    }
    // Merging needs at least two files.
    if (mp3List.rowCount() > 1)
        dialog.button(Button::Merge).setEnabled(true);
    if (mp3List.rowCount() > 0)
        dialog.button(Button::RemoveAll).setEnabled(true);
    // The message appears only when the whole call added nothing.
    if (!added)
        dialogs.message(&dialog, FromUtf8(texts::kNoMp3ToAdd), MessageIcon::Information);
    else
        mp3List.setFocus();
}

std::vector<ExtractedSound> SoundsOf(
    const SortableListView& mp3List, const SourceCollection& sources)
{
    std::vector<ExtractedSound> sounds;
    sounds.reserve(static_cast<std::size_t>(mp3List.rowCount()));
    // Rows are read in the order shown, which is the merge order. A row whose source or output is
    // no longer found is skipped, so the result can be shorter than the list.
    for (int row = 0; row < mp3List.rowCount(); ++row) {
        const RowId id = mp3List.idAt(row);
        const SourceFile* source = FindSourceById(sources, id.source);
        if (const ExtractedSound* sound = source ? FindOutputById(*source, id.output) : nullptr)
            sounds.push_back(*sound);
    }
    return sounds;
}

} // namespace

MergeMp3Dialog::MergeMp3Dialog(const SourceCollection& sources, Shell& shell, Dialogs& dialogs,
    std::function<void()> showHelp, QWidget* parent)
    : QDialog(parent)
    , sources_(sources)
    , shell_(shell)
    , dialogs_(dialogs)
    , showHelp_(std::move(showHelp))
{
    setWindowTitle(QStringLiteral("Merge MP3"));
    // The size is set from the layout first; FitButtonColumn may widen it later.
    setFixedSize(DialogUnitsX(kDialogWidth), DialogUnitsY(kDialogHeight));
    // The layout's measures were made for a small dialog font.
    QFont small = font();
    small.setPointSizeF(8);
    setFont(small);

    // Created in tab order. Each list has its caption above it; the buttons
    // beside a list start level with it.
    QLabel* mp3Label = MakeListLabel(this, "mp3ListLabel", "MP3 files to merge, in order:", 5);
    mp3List_ = new SortableListView(kMergeMp3ListColumns, this);
    mp3List_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    mp3Fitter_ = new ListFitter(*mp3List_, DialogUnits(7, 15, 316, 166),
        {kMergeMp3Number, kMergeMp3Time, kMergeMp3Rate, kMergeMp3Type, kMergeMp3Bits});
    mp3Label->setBuddy(mp3List_);
    QPushButton* mergeButton = MakeButton(this, "&Merge", 15);
    QPushButton* playMp3Button = MakeButton(this, "&Play MP3", 41);
    QPushButton* upButton = MakeButton(this, "&Up", 68);
    QPushButton* downButton = MakeButton(this, "&Down", 84);
    QPushButton* removeButton = MakeButton(this, "&Remove", 110);
    QPushButton* removeAllButton = MakeButton(this, "R&emove All", 126);
    QPushButton* helpButton = MakeButton(this, "&Help", 161);
    QLabel* sourceLabel = MakeListLabel(this, "sourceListLabel", "Converted SWF/FLV files:", 185);
    sourceList_ = new SortableListView(kMergeSourceListColumns, this);
    sourceList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* sourceFitter = new ListFitter(
        *sourceList_, DialogUnits(7, 195, 316, 73), {kMergeSourceNumber, kMergeSourceSounds});
    sourceLabel->setBuddy(sourceList_);
    QPushButton* addMp3Button = MakeButton(this, "&Add MP3", 195);
    QPushButton* addAllButton = MakeButton(this, "Add A&ll MP3", 211);
    QPushButton* playSourceButton = MakeButton(this, "Play &SWF/FLV", 227);
    QPushButton* closeButton = MakeButton(this, "&Close", 254);

    // In the order of Button.
    buttons_ = {mergeButton, playMp3Button, upButton, downButton, removeButton, removeAllButton,
        helpButton, addMp3Button, addAllButton, playSourceButton, closeButton};
    FitButtonColumn(*this, buttons_);

    connect(mergeButton, &QPushButton::clicked, this, &MergeMp3Dialog::merge);
    connect(playMp3Button, &QPushButton::clicked, this, &MergeMp3Dialog::playMp3);
    connect(upButton, &QPushButton::clicked, this, &MergeMp3Dialog::moveUp);
    connect(downButton, &QPushButton::clicked, this, &MergeMp3Dialog::moveDown);
    connect(removeButton, &QPushButton::clicked, this, &MergeMp3Dialog::remove);
    connect(removeAllButton, &QPushButton::clicked, this, &MergeMp3Dialog::removeAll);
    connect(helpButton, &QPushButton::clicked, this, [this] {
        if (showHelp_)
            showHelp_();
    });
    connect(addMp3Button, &QPushButton::clicked, this, &MergeMp3Dialog::addMp3);
    connect(addAllButton, &QPushButton::clicked, this, &MergeMp3Dialog::addAllMp3);
    connect(playSourceButton, &QPushButton::clicked, this, &MergeMp3Dialog::playSource);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);

    connect(mp3List_, &QTreeWidget::itemDoubleClicked, this, &MergeMp3Dialog::playMp3);
    connect(sourceList_, &QTreeWidget::itemDoubleClicked, this, &MergeMp3Dialog::playSource);
    connect(
        mp3List_, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateMp3Commands(*this); });
    connect(sourceList_, &QTreeWidget::itemSelectionChanged, this,
        [this] { UpdateSourceCommands(*this, sources_); });
    // The sorted list is taken to be the one the user is working in.
    const auto renumberSorted = [this] {
        (sourceList_->hasFocus() ? sourceList_ : mp3List_)->renumberFrom(0);
    };
    connect(mp3List_, &SortableListView::sorted, this, renumberSorted);
    connect(sourceList_, &SortableListView::sorted, this, renumberSorted);

    for (const std::unique_ptr<SourceFile>& source : sources_) {
        const MergeSourceRowTexts cells =
            MakeMergeSourceRowTexts(static_cast<std::size_t>(sourceList_->rowCount()) + 1, *source);
        // Source rows name no output, so their output id is 0.
        sourceList_->appendRow({source->id, 0}, cells);
    }
    sourceFitter->fitColumns();

    // The MP3 list starts empty, so every command that acts on it starts disabled.
    for (QPushButton* button :
        {mergeButton, removeAllButton, playMp3Button, removeButton, upButton, downButton})
        button->setEnabled(false);
    UpdateSourceCommands(*this, sources_);
    // Add All is enabled only when there are sources to add from.
    addAllButton->setEnabled(sourceList_->rowCount() > 0);
}

QPushButton& MergeMp3Dialog::button(Button which) const
{
    return *buttons_[static_cast<std::size_t>(which)];
}

void MergeMp3Dialog::addMp3()
{
    // Sources are read in the order returned by selectedRows.
    AddMp3Rows(*this, dialogs_, sources_, sourceList_->selectedRows());
    mp3Fitter_->fitColumns();
}

void MergeMp3Dialog::addAllMp3()
{
    // The rows are 0 to n-1, in the order shown.
    std::vector<int> rows(static_cast<std::size_t>(sourceList_->rowCount()));
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = static_cast<int>(i);
    AddMp3Rows(*this, dialogs_, sources_, rows);
    mp3Fitter_->fitColumns();
}

void MergeMp3Dialog::remove()
{
    const std::vector<int> rows = mp3List_->selectedRows();
    if (rows.empty())
        return;
    // Bottom up, so that the rows still to go keep their indexes.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row)
        mp3List_->removeRow(*row);
    // Rows from the first removed position on take new numbers.
    mp3List_->renumberFrom(rows.front());
    // With one row or none left there is nothing to merge.
    if (mp3List_->rowCount() <= 1)
        button(Button::Merge).setEnabled(false);
    UpdateMp3Commands(*this);
}

void MergeMp3Dialog::removeAll()
{
    mp3List_->removeAllRows();
    // The source list's commands stay as they were; only the MP3 list's commands are disabled.
    for (Button which : {Button::Merge, Button::PlayMp3, Button::Up, Button::Down,
             Button::RemoveAll, Button::Remove})
        button(which).setEnabled(false);
}

void MergeMp3Dialog::moveUp()
{
    const std::vector<int> rows = mp3List_->selectedRows();
    // If the top row is selected, nothing moves, so a selected block keeps its shape.
    if (rows.empty() || rows.front() == 0)
        return;
    // Rows move in ascending order. For example, selected rows 2 and 3 swap with 1 and then with
    // 2, so the block ends up on rows 1 and 2.
    for (const int row : rows)
        mp3List_->swapRows(row, row - 1);
    const int top = rows.front() - 1;
    mp3List_->renumberFrom(top);
    mp3List_->scrollToItem(mp3List_->topLevelItem(top));
    mp3List_->setFocus();
}

void MergeMp3Dialog::moveDown()
{
    const std::vector<int> rows = mp3List_->selectedRows();
    if (rows.empty() || rows.back() == mp3List_->rowCount() - 1)
        return;
    // Rows move from the bottom up. For example, rows 2 and 3 of 5 swap with 4 and then with 3, so
    // the block ends up on rows 3 and 4.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row)
        mp3List_->swapRows(*row, *row + 1);
    mp3List_->renumberFrom(rows.front());
    mp3List_->scrollToItem(mp3List_->topLevelItem(rows.back() + 1));
    mp3List_->setFocus();
}

void MergeMp3Dialog::playMp3()
{
    const int row = mp3List_->firstSelectedRow();
    if (row < 0)
        return;
    ScopedWaitCursor waitCursor;
    // The file to play is taken from the row's path column.
    shell_.openWithAssociatedProgram(mp3List_->textAt(row, kMergeMp3Path));
}

void MergeMp3Dialog::playSource()
{
    const SourceFile* source =
        FindSourceById(sources_, sourceList_->idAt(sourceList_->firstSelectedRow()).source);
    if (!source || source->entry)
        return;
    ScopedWaitCursor waitCursor;
    const QString path = FromPath(source->path);
    // A movie no program is associated with still plays in the browser.
    if (!ShellSucceeded(shell_.openWithAssociatedProgram(path)))
        shell_.openInBrowser(path);
}

void MergeMp3Dialog::merge()
{
    if (mp3List_->rowCount() < 2)
        return;
    ScopedWaitCursor waitCursor;
    const std::vector<ExtractedSound> sounds = SoundsOf(*mp3List_, sources_);

    if (const std::optional<std::string> missing = FirstMissingMergeInput(sounds)) {
        dialogs_.message(
            this, FromUtf8(texts::MergeInputMissing(*missing)), MessageIcon::Exclamation);
        return;
    }
    if (const std::vector<std::string> differences = MergeParameterDifferences(sounds);
        !differences.empty()) {
        const MessageAnswer answer =
            dialogs_.message(this, FromUtf8(texts::MergeParametersDifferIn(differences)),
                MessageIcon::Question, MessageButtons::YesNoHelp);
        // Help shows the help and then cancels the merge, since only Yes goes on.
        if (answer == MessageAnswer::Help && showHelp_)
            showHelp_();
        if (answer != MessageAnswer::Yes)
            return;
    }

    // A name of its own beside the first file: an input's name is refused.
    const QString suggested =
        FromPath(SuggestedMergeOutput(ToPath(mp3List_->textAt(0, kMergeMp3Path))));
    const std::optional<QString> chosen = dialogs_.chooseSaveFile(this, suggested,
        {{QStringLiteral("MP3 File (*.mp3)"), QStringLiteral("*.mp3")}}, QStringLiteral("mp3"));
    if (!chosen)
        return;
    const std::string output = ToPath(*chosen);
    const std::string outputName = files::FileName(output);
    // This check runs after the name is chosen, because the save dialog accepts any name.
    if (MergeOutputIsInput(output, sounds)) {
        dialogs_.message(
            this, FromUtf8(texts::MergeOutputIsInput(outputName)), MessageIcon::Exclamation);
        return;
    }

    // Inputs are passed in list order, which decides the order of the merged file.
    std::vector<std::string> inputs;
    inputs.reserve(sounds.size());
    for (const ExtractedSound& sound : sounds)
        inputs.push_back(sound.path);
    if (!MergeMp3Files(inputs, output)) {
        dialogs_.message(this, FromUtf8(texts::kMergeFailed), MessageIcon::Exclamation);
        return;
    }
    const MessageAnswer answer = dialogs_.message(this,
        FromUtf8(texts::MergeSucceededPlayQuestion(sounds.size(), outputName)),
        MessageIcon::Information, MessageButtons::YesNo);
    if (answer == MessageAnswer::Yes)
        shell_.openWithAssociatedProgram(*chosen);
}

} // namespace wavelory::qt
