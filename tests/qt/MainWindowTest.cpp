/*
 * Drives the main window through its commands, keys, mouse clicks and drops, and checks what it
 * shows and does. Each fixture test owns a temporary folder of synthesized movies, the recording
 * shell and dialogs from FakeDesktop.h, and a window built over them. The helpers add sources, run
 * commands and then wait for the window to be active again, since keys only reach the active
 * window. Results are read back from list columns, files on disk, the shell's and dialogs'
 * records, the per-user settings store the window keeps its options in, and grabbed pixels.
 */
#include "app/qt/MainWindow.h"

#include "app/BatchConverter.h"
#include "app/Texts.h"
#include "app/qt/BatchSummaryBar.h"
#include "app/qt/ConversionProgressDialog.h"
#include "app/qt/DetailsDialog.h"
#include "app/qt/QtText.h"
#include "app/qt/SortableListView.h"
#include "app/qt/StandardDialogs.h"
#include "core/common/FileSystem.h"
#include "tests/app/SourceFixtures.h"
#include "tests/qt/FakeDesktop.h"
#include "tests/support/ArchiveFixtures.h"
#include "tests/support/TempFolder.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTextDocument>
#include <QTextFrame>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <thread>
#include <utility>

namespace wavelory {
namespace {

using qt::Command;
using qt::FromPath;
using qt::FromUtf8;
using qt::MainWindow;
using qt::SortableListView;

// Reads one entry of the Options group in the per-user settings store; an absent entry gives an
// invalid QVariant, so toInt() is 0 and toString() is empty.
QVariant Option(const char* name)
{
    return QSettings(QSettings::UserScope, QStringLiteral("Wavelory"), QStringLiteral("Wavelory"))
        .value(QStringLiteral("Options/") + QLatin1String(name));
}

void SetOption(const char* name, const QVariant& value)
{
    QSettings store(QSettings::UserScope, QStringLiteral("Wavelory"), QStringLiteral("Wavelory"));
    // An invalid QVariant deletes the entry rather than storing it, which is how a test puts
    // FirstRun back to never set.
    if (value.isValid())
        store.setValue(QStringLiteral("Options/") + QLatin1String(name), value);
    else
        store.remove(QStringLiteral("Options/") + QLatin1String(name));
}

QStringList Column(const SortableListView& list, int column)
{
    QStringList texts;
    // Reads the cells in displayed row order, so after a header sort the list comes back sorted
    // rather than in the order the rows were added.
    for (int row = 0; row < list.rowCount(); ++row)
        texts << list.textAt(row, column);
    return texts;
}

void ClickHeader(SortableListView& list, int column)
{
    QHeaderView* header = list.header();
    // Aims five pixels into the section and halfway down the header, clear of the borders with its
    // neighbours; e.g. a section starting at x 120 is clicked at x 125.
    const QPoint where(header->sectionViewportPosition(column) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, where);
}

// Presses a key where a user's key would go: the open menu, else the widget
// with the focus.
void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    // The target is looked up anew on each call, so a key sent after a menu has opened reaches the
    // menu, which a fixed widget argument would pass by.
    QTest::keyClick(static_cast<QWidget*>(nullptr), key, modifiers);
}

// What a screen reader hears as the widget's name.
QString AccessibleName(QWidget* widget)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    // A widget without an accessible interface answers with an empty name, which fails any name
    // comparison instead of dereferencing null.
    return face ? face->text(QAccessible::Name) : QString();
}

// Whether anything is drawn on the image: some pixel differs from the first.
bool HasDrawing(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Each pixel is compared with the top-left one; a single-colour image gives false, and
            // so does an empty one, whose loops never run.
            if (image.pixel(x, y) != image.pixel(0, 0))
                return true;
        }
    }
    return false;
}

// How many pixels of two images of one size differ plainly to the eye.
int PlainlyChangedPixels(const QImage& before, const QImage& after)
{
    int changed = 0;
    for (int y = 0; y < before.height(); ++y) {
        for (int x = 0; x < before.width(); ++x) {
            // after is read at before's coordinates, so the two images must have the same size.
            const QColor a = before.pixelColor(x, y);
            const QColor b = after.pixelColor(x, y);
            // The Manhattan distance over red, green and blue runs from 0 to 765, and alpha is
            // ignored; e.g. black against (60, 60, 60) is 180 and counts, while black against (40,
            // 40, 40) is 120 and does not.
            const int distance = std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                std::abs(a.blue() - b.blue());
            changed += distance > 150 ? 1 : 0;
        }
    }
    return changed;
}

// The window over fake dialogs and a fake shell, with sources written to a
// folder of their own; the first-run step is done unless a test asks.
class MainWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Storing FirstRun as 0 marks the first-run step as done for every test; the one test of
        // that step removes the entry again.
        SetOption("FirstRun", 0);
        window.show();
        Activate();
    }
    // Keys and focus go to the active window only, and the offscreen
    // platform has no window manager to give it back after a progress
    // window.
    void Activate()
    {
        window.activateWindow();
        // A failed ASSERT returns from Activate only, so the calling test runs on, already marked
        // failed.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // Keys go to the focus window, which may come back a moment after
        // the active one.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return QGuiApplication::focusWindow() == window.windowHandle(); }));
    }

    std::string Add(const std::string& name, const test::Bytes& bytes)
    {
        // Writes the bytes under the temporary folder, adds the file the way a startup path is
        // added, and returns its full path for later file checks.
        const std::string path = folder.WriteFile(name, bytes);
        window.addStartupPaths({FromPath(path)});
        Activate();
        return path;
    }
    void Convert(Command command)
    {
        // run returns with the batch finished, as every caller reads its results right after.
        window.run(command);
        Activate();
    }
    void SelectOutputs(std::initializer_list<int> rows)
    {
        // Clearing first makes the selection exactly the listed displayed rows; each row must be
        // below rowCount, since topLevelItem gives null past the end.
        window.outputList().clearSelection();
        for (const int row : rows)
            window.outputList().topLevelItem(row)->setSelected(true);
    }
    QStringList Messages() const
    {
        // Only the texts are kept, in the order the boxes were shown; icons and buttons stay in
        // dialogs.messages.
        QStringList texts;
        for (const auto& message : dialogs.messages)
            texts << message.text;
        return texts;
    }

    test::TempFolder folder;
    test::FakeShell shell;
    test::FakeDialogs dialogs;
    // Members are built in declaration order, so folder, shell and dialogs exist before the window
    // built over them; destruction runs in reverse, so they also outlive it.
    MainWindow window{shell, dialogs};
};

TEST_F(MainWindowTest, MenuItemsFollowTheListsAndSelections)
{
    // Reads an action's state as last computed, so each step below calls updateMenuStates first.
    const auto enabled = [&](Command command) {
        return window.menuAction(command).isEnabled();
    };
    window.updateMenuStates();
    // With no sources and no outputs, the listed commands are all off, including every conversion,
    // play, save and delete.
    for (const Command command : {Command::Remove, Command::ConvertSelectedToMp3,
             Command::RemoveAll, Command::ConvertAllToWav, Command::ConvertAllToFlac,
             Command::KeepAllOriginal, Command::PlaySource, Command::BrowseSourceFolder,
             Command::PlayOutput, Command::SaveOutputAs, Command::DeleteOutputs})
        EXPECT_FALSE(enabled(command));
    // Commands that need no row stay on even when both lists are empty.
    for (const Command command : {Command::MergeMp3, Command::AddFiles, Command::AddFolder,
             Command::HelpTopics, Command::About})
        EXPECT_TRUE(enabled(command));

    Add("a.swf", test::PcmSwf(3));
    window.updateMenuStates();
    for (const Command command : {Command::RemoveAll, Command::ConvertAllToMp3,
             Command::ConvertAllToFlac, Command::KeepAllOriginal})
        EXPECT_TRUE(enabled(command));
    // The new row is selected.
    EXPECT_TRUE(enabled(Command::Remove));
    window.sourceList().clearSelection();
    window.updateMenuStates();
    EXPECT_FALSE(enabled(Command::Remove));

    window.sourceList().selectOnly(0);
    Convert(Command::ConvertSelectedToWav);
    ASSERT_EQ(window.outputList().rowCount(), 3);
    // Converting a three-sound movie gives three output rows; with source row 0 and one output row
    // selected, both the source commands and the output commands are on.
    SelectOutputs({0});
    window.updateMenuStates();
    for (const Command command : {Command::Remove, Command::ConvertSelectedToMp3,
             Command::PlaySource, Command::BrowseSourceFolder, Command::PlayOutput,
             Command::SaveOutputAs, Command::BrowseOutputFolder, Command::DeleteOutputs})
        EXPECT_TRUE(enabled(command));

    // Play, Save As and Browse act on one output, so two selected rows turn them off, while Delete
    // acts on each selected row and stays on.
    SelectOutputs({0, 2});
    window.updateMenuStates();
    EXPECT_FALSE(enabled(Command::PlayOutput));
    EXPECT_FALSE(enabled(Command::SaveOutputAs));
    EXPECT_FALSE(enabled(Command::BrowseOutputFolder));
    EXPECT_TRUE(enabled(Command::DeleteOutputs));
}

TEST_F(MainWindowTest, RemoveAndRemoveAllAnswerEmptyListsAndRenumber)
{
    // On empty lists each command answers with its own message and does nothing else; the two
    // texts come back in call order.
    window.run(Command::RemoveAll);
    window.run(Command::Remove);
    EXPECT_EQ(Messages(),
        QStringList({FromUtf8(texts::kNoFilesInList), FromUtf8(texts::kSelectFileFirst)}));

    for (const char* name : {"a.swf", "b.swf", "c.swf", "d.swf"})
        Add(name, test::PcmSwf(1));
    Convert(Command::ConvertAllToWav);
    // Selecting b.swf puts its single WAV in the output list before the source is removed.
    window.sourceList().selectOnly(1);
    ASSERT_EQ(window.outputList().rowCount(), 1);

    // Delete on the source list removes only the row: b.swf and its b.wav both stay on disk.
    QTest::keyClick(&window.sourceList(), Qt::Key_Delete);

    // The numbers are rewritten from 1 rather than left as 1, 3, 4, and the output list empties
    // because its source is gone.
    EXPECT_EQ(Column(window.sourceList(), kSourceNumber), QStringList({"1", "2", "3"}));
    EXPECT_EQ(Column(window.sourceList(), kSourceFile), QStringList({"a.swf", "c.swf", "d.swf"}));
    EXPECT_EQ(window.outputList().rowCount(), 0);
    EXPECT_EQ(window.sources().size(), 3u);
    EXPECT_TRUE(files::Exists(folder / "b.swf"));
    EXPECT_TRUE(files::Exists(folder / "b.wav"));

    // RemoveAll clears the rows and the window's source vector but deletes no converted file.
    window.run(Command::RemoveAll);
    EXPECT_EQ(window.sourceList().rowCount(), 0);
    EXPECT_TRUE(window.sources().empty());
    EXPECT_TRUE(files::Exists(folder / "a.wav"));
}

TEST_F(MainWindowTest, ClickingLengthTwiceSortsUpThenDownAndRenumbers)
{
    // 48, 12 and 240 frames at 12 per second: 4, 1 and 20 seconds.
    Add("four.swf", test::PcmSwf(1, 48, 12));
    Add("one.swf", test::PcmSwf(1, 12, 12));
    Add("twenty.swf", test::PcmSwf(1, 240, 12));
    // The header's arrow shows the last sort, and no arrow before the first.
    const QHeaderView& header = *window.sourceList().header();
    EXPECT_TRUE(header.isSortIndicatorShown());
    // A section of -1 is how the header reports that nothing is sorted yet, even though the
    // indicator is switched on.
    EXPECT_EQ(header.sortIndicatorSection(), -1);

    // The first click on a column sorts it ascending: 1, 4, then 20 seconds. The number column is
    // rewritten to follow the display instead of moving with its rows.
    ClickHeader(window.sourceList(), kSourceLength);
    EXPECT_EQ(Column(window.sourceList(), kSourceFile),
        QStringList({"one.swf", "four.swf", "twenty.swf"}));
    EXPECT_EQ(Column(window.sourceList(), kSourceNumber), QStringList({"1", "2", "3"}));
    EXPECT_EQ(header.sortIndicatorSection(), kSourceLength);
    EXPECT_EQ(header.sortIndicatorOrder(), Qt::AscendingOrder);

    // A second click on the same column reverses the order; lengths show as minutes and seconds,
    // so 20 seconds reads 00:20.
    ClickHeader(window.sourceList(), kSourceLength);
    EXPECT_EQ(Column(window.sourceList(), kSourceFile),
        QStringList({"twenty.swf", "four.swf", "one.swf"}));
    EXPECT_EQ(Column(window.sourceList(), kSourceNumber), QStringList({"1", "2", "3"}));
    EXPECT_EQ(Column(window.sourceList(), kSourceLength), QStringList({"00:20", "00:04", "00:01"}));
    EXPECT_EQ(header.sortIndicatorSection(), kSourceLength);
    EXPECT_EQ(header.sortIndicatorOrder(), Qt::DescendingOrder);

    // A click on another column starts that column ascending, whatever order the previous column
    // had.
    ClickHeader(window.sourceList(), kSourceFile);
    EXPECT_EQ(header.sortIndicatorSection(), kSourceFile);
    EXPECT_EQ(header.sortIndicatorOrder(), Qt::AscendingOrder);
}

TEST_F(MainWindowTest, ConvertAllAfterASortConvertsEverySourceAndLabelsItsOwnRow)
{
    Add("b.swf", test::PcmSwf(1));
    Add("c.swf", test::PcmSwf(2));
    Add("a.swf", test::PcmSwf(3));
    // Sorting by name shows the rows as a, b, c, while the sources keep the order they were added
    // in: b, c, a.
    ClickHeader(window.sourceList(), kSourceFile);

    Convert(Command::ConvertAllToWav);

    EXPECT_EQ(Column(window.sourceList(), kSourceFile), QStringList({"a.swf", "b.swf", "c.swf"}));
    // Each status matches its own file: a has 3 sounds, b has 1 and c has 2. Results written by
    // each source's position in the added order would read 1, 2, 3 here instead.
    EXPECT_EQ(Column(window.sourceList(), kSourceStatus),
        QStringList({"3 Sound(s)", "1 Sound(s)", "2 Sound(s)"}));
    // The window is enabled again once the batch ends.
    EXPECT_TRUE(window.isEnabled());
    // The first row is selected afterwards, and its outputs are shown.
    EXPECT_EQ(window.sourceList().firstSelectedRow(), 0);
    EXPECT_EQ(window.outputList().rowCount(), 3);
    // The batch makes exactly one request to show a folder in the file manager.
    ASSERT_EQ(shell.shown.size(), 1u);
}

TEST_F(MainWindowTest, CancelDuringABatchStopsEverySourceInFlight)
{
    for (const char* name : {"1.swf", "2.swf", "3.swf"})
        Add(name, test::PcmSwf(1));
    // Two workers, each holding its source until the batch is cancelled: the
    // window must stay live meanwhile, show both files and stop both.
    window.batchConverter().setWorkers(2);
    window.batchConverter().setConverter(
        [](const ConversionRequest& request, ProgressSink& progress) {
            // Polls every millisecond until a cancel is requested, then hands the request to the
            // real conversion, whose result marks the row Cancelled.
            while (!progress.cancelRequested())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return ConvertSource(request, progress);
        });
    QString caption;
    QTimer presser;
    // Runs from the event loop that keeps turning during the batch. Once the caption names 2.swf,
    // both workers are busy; it then clicks Cancel, and the filled caption stops any second click.
    QObject::connect(&presser, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<qt::ConversionProgressDialog*>(widget);
            if (dialog && dialog->isVisible() && caption.isEmpty() &&
                dialog->batchCaption().contains(QStringLiteral("2.swf"))) {
                caption = dialog->batchCaption();
                QTest::mouseClick(&dialog->cancelButton(), Qt::LeftButton);
            }
        }
    });
    // An interval of 0 fires on every pass of the event loop, so the caption is caught as soon as
    // it changes.
    presser.start(0);

    Convert(Command::ConvertAllToWav);

    // Two of three have started, and the caption names both files in flight; 3.swf never starts,
    // so its status stays empty.
    EXPECT_EQ(caption, "[2/3] Converting 1.swf, 2.swf...");
    EXPECT_EQ(
        Column(window.sourceList(), kSourceStatus), QStringList({"Cancelled", "Cancelled", ""}));
    EXPECT_TRUE(window.isEnabled());
    for (QWidget* widget : QApplication::allWidgets()) {
        if (auto* dialog = qobject_cast<qt::ConversionProgressDialog*>(widget)) {
            EXPECT_FALSE(dialog->isVisible());
        }
    }
    // Only the three movies remain: the cancelled batch leaves no output file behind.
    EXPECT_EQ(folder.List(), std::vector<std::string>({"1.swf", "2.swf", "3.swf"}));
}

TEST_F(MainWindowTest, DeleteSkipsTheOutputNotOnDiskAndKeepsRowsOnTheirOutputs)
{
    Add("a.swf", test::PcmSwf(3));
    window.sourceList().selectOnly(0);
    Convert(Command::ConvertSelectedToWav);
    SourceFile& source = *window.sources().front();
    ASSERT_EQ(source.outputs.size(), 3u);
    // This is a copy, since the window changes source.outputs as it deletes.
    const std::vector<ExtractedSound> before = source.outputs;
    // Output 1 is marked as not on disk while its file is still there, so the delete can only skip
    // it by the flag, not by looking at the disk.
    source.outputs[1].onDisk = false;
    SelectOutputs({0, 1, 2});

    // Declining the question leaves all three rows.
    dialogs.answers = {MessageAnswer::No};
    window.run(Command::DeleteOutputs);
    EXPECT_EQ(window.outputList().rowCount(), 3);

    dialogs.answers = {MessageAnswer::Yes};
    // Shift+Delete on the output list reaches the same delete. Answered Yes, it names only outputs
    // 0 and 2, trashes them, and removes them from disk.
    QTest::keyClick(&window.outputList(), Qt::Key_Delete, Qt::ShiftModifier);

    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[1].text.toStdString(),
        texts::MoveToTrashQuestion(
            {files::FileName(before[0].path), files::FileName(before[2].path)}));
    EXPECT_EQ(dialogs.messages[1].icon, MessageIcon::Question);
    EXPECT_EQ(shell.trashed, QStringList({FromPath(before[0].path), FromPath(before[2].path)}));
    EXPECT_FALSE(files::Exists(before[0].path));
    EXPECT_TRUE(files::Exists(before[1].path));
    EXPECT_FALSE(files::Exists(before[2].path));
    // The skipped output keeps the only remaining row, renumbered 1, and the row's id still pairs
    // the source's id with that output's own id.
    ASSERT_EQ(window.outputList().rowCount(), 1);
    EXPECT_EQ(window.outputList().textAt(0, kOutputNumber), "1");
    EXPECT_EQ(window.outputList().textAt(0, kOutputPath), FromPath(before[1].path));
    ASSERT_EQ(source.outputs.size(), 1u);
    EXPECT_EQ(window.outputList().idAt(0), (RowId{source.id, source.outputs[0].id}));
    // The status keeps the count from the conversion, not the number of outputs still left.
    EXPECT_EQ(window.sourceList().textAt(0, kSourceStatus), "3 Sound(s)");
}

// Where the desktop has no Trash, the files go for good only when the user
// says so again; declined, they keep their files and rows.
TEST_F(MainWindowTest, WithoutATrashDeleteAsksBeforeDeletingForGood)
{
    Add("a.swf", test::PcmSwf(2));
    window.sourceList().selectOnly(0);
    Convert(Command::ConvertSelectedToWav);
    const std::vector<ExtractedSound> before = window.sources().front()->outputs;
    ASSERT_EQ(before.size(), 2u);
    const std::vector<std::string> names = {
        files::FileName(before[0].path), files::FileName(before[1].path)};
    // With hasTrash false, moveToTrash fails and removes nothing, so the window goes on to ask
    // about deleting for good.
    shell.hasTrash = false;

    SelectOutputs({0, 1});
    // Yes to the Trash and No to deleting for good: both questions are asked and nothing changes.
    dialogs.answers = {MessageAnswer::Yes, MessageAnswer::No};
    window.run(Command::DeleteOutputs);
    EXPECT_EQ(Messages(),
        QStringList({FromUtf8(texts::MoveToTrashQuestion(names)),
            FromUtf8(texts::DeleteForGoodQuestion(names))}));
    EXPECT_TRUE(files::Exists(before[0].path));
    EXPECT_TRUE(files::Exists(before[1].path));
    EXPECT_EQ(window.outputList().rowCount(), 2);

    dialogs.messages.clear();
    SelectOutputs({1});
    // Two Yes answers delete output 1 outright. Only its name appears in the question, and trashed
    // stays empty because no move to the Trash succeeded.
    dialogs.answers = {MessageAnswer::Yes, MessageAnswer::Yes};
    window.run(Command::DeleteOutputs);
    EXPECT_EQ(Messages().last().toStdString(), texts::DeleteForGoodQuestion({names[1]}));
    EXPECT_TRUE(files::Exists(before[0].path));
    EXPECT_FALSE(files::Exists(before[1].path));
    EXPECT_EQ(Column(window.outputList(), kOutputPath), QStringList({FromPath(before[0].path)}));
    EXPECT_TRUE(shell.trashed.isEmpty());
}

TEST_F(MainWindowTest, DeleteTakesOutTheRowsOwnOutputAndLeavesTheOthersOnTheirFiles)
{
    Add("a.swf", test::PcmSwf(3));
    window.sourceList().selectOnly(0);
    Convert(Command::ConvertSelectedToWav);
    const std::vector<ExtractedSound> before = window.sources().front()->outputs;
    ASSERT_EQ(before.size(), 3u);
    // Rows from the last output to the first, unlike the outputs' own order.
    ClickHeader(window.outputList(), kOutputFile);
    ClickHeader(window.outputList(), kOutputFile);
    ASSERT_EQ(window.outputList().textAt(0, kOutputPath), FromPath(before[2].path));
    dialogs.answers = {MessageAnswer::Yes, MessageAnswer::Yes};

    // Row 1 holds output 1; after its delete the rows show output 2, then output 0, renumbered 1
    // and 2.
    SelectOutputs({1});
    window.run(Command::DeleteOutputs);
    EXPECT_FALSE(files::Exists(before[1].path));
    EXPECT_EQ(Column(window.outputList(), kOutputNumber), QStringList({"1", "2"}));

    // Each remaining row still acts on its own file.
    SelectOutputs({0});
    window.run(Command::PlayOutput);
    EXPECT_EQ(shell.opened.last(), FromPath(before[2].path));
    SelectOutputs({1});
    window.run(Command::BrowseOutputFolder);
    EXPECT_EQ(shell.shown.last(), FromPath(before[0].path));
    // Row 1 is still selected, so this delete takes output 0 and leaves output 2 alone.
    window.run(Command::DeleteOutputs);

    EXPECT_FALSE(files::Exists(before[0].path));
    EXPECT_TRUE(files::Exists(before[2].path));
    EXPECT_EQ(Column(window.outputList(), kOutputPath), QStringList({FromPath(before[2].path)}));
    const SourceFile& source = *window.sources().front();
    ASSERT_EQ(source.outputs.size(), 1u);
    // The survivor is the same output, equal in value and still carrying its id.
    EXPECT_EQ(source.outputs[0], before[2]);
    EXPECT_EQ(source.outputs[0].id, before[2].id);
    // Each delete asked one question and used one of the two scripted answers.
    EXPECT_TRUE(dialogs.answers.empty());
}

TEST_F(MainWindowTest, SaveAsCopiesTheOutputButNeverOntoItself)
{
    Add("a.swf", test::PcmSwf(1));
    window.sourceList().selectOnly(0);
    Convert(Command::ConvertSelectedToWav);
    SelectOutputs({0});
    const std::string output = window.sources().front()->outputs[0].path;

    // The output's own path is refused with a message and nothing is copied; the dialog was opened
    // on that path.
    dialogs.saveAs = FromPath(output);
    window.run(Command::SaveOutputAs);
    EXPECT_EQ(Messages(), QStringList({"You should choose a different file name."}));
    ASSERT_EQ(dialogs.saveRequests.size(), 1u);
    EXPECT_EQ(dialogs.saveRequests[0].initialPath, FromPath(output));

    dialogs.saveAs = FromPath(folder / "copy.wav");
    // Ctrl+S on the output list runs Save As; the copy matches the output byte for byte and adds
    // no output row.
    QTest::keyClick(&window.outputList(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(test::ReadWholeFile(folder / "copy.wav"), test::ReadWholeFile(output));
    EXPECT_EQ(window.outputList().rowCount(), 1);

    // The missing folder is not created, so the copy fails and reports it.
    dialogs.saveAs = FromPath(folder / "missing-folder/copy.wav");
    window.run(Command::SaveOutputAs);
    EXPECT_EQ(Messages().last(), "Failed to copy file.");
}

// Whatever the output's type, it comes first and names the extension a
// name without one gets; "All files" comes last.
TEST_F(MainWindowTest, SaveAsOffersTheOutputsOwnTypeFirst)
{
    Add("a.swf", test::PcmSwf(1));
    window.sourceList().selectOnly(0);
    OutputFormat format = OutputFormat::Wav;
    // Ignores the requested target and reports one sound in the format held in format, which is
    // captured by reference so each case below changes what the next conversion makes; the file
    // itself holds three bytes.
    window.batchConverter().setConverter([&](const ConversionRequest&, ProgressSink&) {
        ExtractedSound sound;
        sound.format = format;
        sound.sampleRate = 44100;
        sound.channels = 2;
        sound.path = folder.WriteFile("made", {1, 2, 3});
        sound.onDisk = true;
        ConversionResult result;
        result.status = ConversionStatus::Converted;
        result.outputs = {sound};
        return result;
    });
    // The other types always follow in the order MP3, WAV, FLAC, AAC, leaving out the one already
    // placed first, with All files last.
    const struct {
        OutputFormat format;
        QStringList filters;
        const char* suffix;
    } cases[] = {
        {OutputFormat::Flac,
            {"FLAC files (*.flac)", "MP3 files (*.mp3)", "WAV files (*.wav)", "AAC files (*.aac)",
                "All files (*)"},
            "flac"},
        {OutputFormat::Aac,
            {"AAC files (*.aac)", "MP3 files (*.mp3)", "WAV files (*.wav)", "FLAC files (*.flac)",
                "All files (*)"},
            "aac"},
        {OutputFormat::Mp3,
            {"MP3 files (*.mp3)", "WAV files (*.wav)", "FLAC files (*.flac)", "AAC files (*.aac)",
                "All files (*)"},
            "mp3"},
        {OutputFormat::Wav,
            {"WAV files (*.wav)", "MP3 files (*.mp3)", "FLAC files (*.flac)", "AAC files (*.aac)",
                "All files (*)"},
            "wav"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.suffix);
        format = c.format;
        // The command's MP3 target does not matter here, because the converter above ignores it.
        Convert(Command::ConvertSelectedToMp3);
        SelectOutputs({0});
        // Cleared so that saveRequests[0] is this case's request.
        dialogs.saveRequests.clear();
        window.run(Command::SaveOutputAs);
        ASSERT_EQ(dialogs.saveRequests.size(), 1u);
        QStringList shown;
        for (const qt::FileFilter& filter : dialogs.saveRequests[0].filters)
            shown << qt::FilterText(filter);
        EXPECT_EQ(shown, c.filters);
        EXPECT_EQ(dialogs.saveRequests[0].defaultSuffix, c.suffix);
    }
}

TEST_F(MainWindowTest, PlayAndBrowseGoToTheShell)
{
    const std::string path = Add("a.swf", test::PcmSwf(1));
    window.sourceList().selectOnly(0);
    // With openResult at 2 rather than kShellSuccess, PlaySource also hands the movie to
    // openInBrowser, which is why browsed holds it.
    shell.openResult = 2;
    window.run(Command::PlaySource);
    window.run(Command::BrowseSourceFolder);
    EXPECT_EQ(shell.opened, QStringList({FromPath(path)}));
    EXPECT_EQ(shell.browsed, QStringList({FromPath(path)}));
    EXPECT_EQ(shell.shown, QStringList({FromPath(path)}));

    // The batch's own folder request becomes the second entry in shown, and it is cleared before
    // the output commands run.
    Convert(Command::ConvertSelectedToWav);
    SelectOutputs({0});
    EXPECT_EQ(shell.shown.size(), 2);
    shell.shown.clear();
    window.run(Command::PlayOutput);
    window.run(Command::BrowseOutputFolder);
    const QString output = FromPath(window.sources().front()->outputs[0].path);
    EXPECT_EQ(shell.opened.last(), output);
    EXPECT_EQ(shell.shown, QStringList({output}));
}

// A movie inside an archive is no file a program could open: Play is off
// for its row, even by a double click, and its folder is the archive's.
TEST_F(MainWindowTest, AnArchiveEntryShowsItsArchiveAndDoesNotPlay)
{
    const std::string pack = folder / "pack.zip";
    ASSERT_TRUE(
        test::WriteArchive(pack, test::ArchiveFormat::Zip, {{"games/intro.swf", test::PcmSwf(1)}}));
    window.addStartupPaths({FromPath(pack)});
    Activate();
    Add("a.swf", test::PcmSwf(1));
    ASSERT_EQ(Column(window.sourceList(), kSourceFile),
        QStringList({QStringLiteral("pack.zip \u203A games/intro.swf"), "a.swf"}));
    const auto enabled = [&](Command command) {
        // Recomputes the states before reading one, so each check sees the current selection.
        window.updateMenuStates();
        return window.menuAction(command).isEnabled();
    };

    SortableListView& list = window.sourceList();
    // A double click is the second press of two on the same row.
    const auto doubleClick = [&](int row) {
        const QPoint where = list.visualItemRect(list.topLevelItem(row)).center();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, where);
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, where);
    };
    list.selectOnly(0);
    EXPECT_FALSE(enabled(Command::PlaySource));
    EXPECT_TRUE(enabled(Command::BrowseSourceFolder));
    // Neither the command nor a double click reaches the shell for the archive entry, and Browse
    // shows the archive file itself.
    window.run(Command::PlaySource);
    doubleClick(0);
    window.run(Command::BrowseSourceFolder);
    EXPECT_TRUE(shell.opened.isEmpty());
    EXPECT_TRUE(shell.browsed.isEmpty());
    EXPECT_EQ(shell.shown, QStringList({FromPath(pack)}));

    // A plain file plays on a double click, opened by its full path.
    list.selectOnly(1);
    EXPECT_TRUE(enabled(Command::PlaySource));
    doubleClick(1);
    EXPECT_EQ(shell.opened, QStringList({FromPath(folder / "a.swf")}));
}

TEST_F(MainWindowTest, AddFilesFolderAndDropsListSources)
{
    const std::string chosen = folder.WriteFile("chosen.flv", test::PcmFlv());
    dialogs.filesToOpen = {FromPath(chosen)};
    // Ctrl+O on the window runs Add Files. It offers five filters: the first for SWF and FLV, and
    // the fourth covering EXE and ZIP among others.
    QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(dialogs.openFilters.size(), 5);
    EXPECT_EQ(dialogs.openFilters[0].patterns, "*.swf;*.flv");
    EXPECT_TRUE(dialogs.openFilters[3].patterns.contains("*.exe;*.zip"));

    ASSERT_TRUE(files::CreateFolder(folder / "tree"));
    folder.WriteFile("tree/found.swf", test::PcmSwf(1));
    dialogs.folder = FromPath(folder / "tree");
    window.run(Command::AddFolder);
    EXPECT_EQ(dialogs.folderTitle, "Please choose a folder:");
    // The chosen folder is kept with a trailing slash and also written to the settings as Folder.
    EXPECT_EQ(window.lastFolder(), FromPath(folder / "tree") + "/");
    EXPECT_EQ(Option("Folder").toString(), window.lastFolder());

    const std::string dropped = folder.WriteFile("dropped.swf", test::PcmSwf(2));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(FromPath(dropped))});
    // The enter event is checked for acceptance before the drop is sent, since a desktop drag
    // delivers no drop to a widget that refused the drag.
    QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(&window, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(300, 300), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(&window, &drop);

    // The rows keep their order of arrival, and none of the three ways of adding showed a message
    // box.
    EXPECT_EQ(Column(window.sourceList(), kSourceFile),
        QStringList({"chosen.flv", "found.swf", "dropped.swf"}));
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(MainWindowTest, KeyboardMenuOpensAtTheListsMiddle)
{
    SortableListView& list = window.sourceList();
    // A keyboard request at the list's top-left corner still opens the menu at the list's middle.
    QContextMenuEvent request(
        QContextMenuEvent::Keyboard, QPoint(0, 0), list.mapToGlobal(QPoint(0, 0)));
    QApplication::sendEvent(&list, &request);
    ASSERT_TRUE(window.sourceMenu().isVisible());
    EXPECT_EQ(window.sourceMenu().pos(), list.mapToGlobal(list.rect().center()));
    window.sourceMenu().close();
}

TEST_F(MainWindowTest, MenuKeysOpenTheMenuOfTheListWithTheFocus)
{
    Add("a.swf", test::PcmSwf(2));
    window.sourceList().selectOnly(0);
    Convert(Command::ConvertSelectedToWav);
    ASSERT_EQ(window.outputList().rowCount(), 2);
    // The progress window's going changes the active window late, which
    // would close a menu opened before.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    Activate();

    struct Case {
        SortableListView& list;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QMenu& menu;
    };
    // Both the Menu key and Shift+F10 open the menu of whichever list has the focus.
    const Case cases[] = {
        {window.sourceList(), Qt::Key_Menu, {}, window.sourceMenu()},
        {window.sourceList(), Qt::Key_F10, Qt::ShiftModifier, window.sourceMenu()},
        {window.outputList(), Qt::Key_Menu, {}, window.outputMenu()},
        {window.outputList(), Qt::Key_F10, Qt::ShiftModifier, window.outputMenu()},
    };
    for (const Case& each : cases) {
        // Names the list and the key, so a failure tells which case it was.
        SCOPED_TRACE(each.list.objectName().toStdString() + " " +
            QKeySequence(each.key | each.modifiers).toString().toStdString());
        each.list.setFocus();
        Press(each.key, each.modifiers);
        // This checks the active popup, not just a visible menu, so the menu holds the keys and
        // Escape reaches it.
        ASSERT_EQ(QApplication::activePopupWidget(), &each.menu);
        Press(Qt::Key_Escape);
        EXPECT_FALSE(each.menu.isVisible());
    }

    // With a current row, the menu opens under it rather than in the middle.
    SortableListView& list = window.sourceList();
    const QRect row = list.visualItemRect(list.topLevelItem(0));
    list.setFocus();
    Press(Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_TRUE(window.sourceMenu().isVisible());
    // The menu's top-left sits at the row's bottom-left corner, mapped from the viewport where the
    // row is drawn.
    EXPECT_EQ(window.sourceMenu().pos(), list.viewport()->mapToGlobal(row.bottomLeft()));
    Press(Qt::Key_Escape);
}

TEST_F(MainWindowTest, F10AndAltHOpenTheHelpMenuUnderItsButtonForTheArrowKeys)
{
    const auto buttons = window.findChildren<QPushButton*>();
    // The button is found by the name a screen reader hears.
    const auto help = std::find_if(buttons.begin(), buttons.end(),
        [](QPushButton* button) { return AccessibleName(button) == "Help"; });
    ASSERT_NE(help, buttons.end());
    // The global y of the button's bottom edge, where the menu's top must be.
    const int below = (*help)->mapToGlobal(QPoint(0, (*help)->height())).y();
    QMenu& menu = window.helpMenu();

    for (const auto& [key, modifiers] : {std::pair(Qt::Key_F10, Qt::KeyboardModifiers()),
             std::pair(Qt::Key_H, Qt::KeyboardModifiers(Qt::AltModifier))}) {
        SCOPED_TRACE(QKeySequence(key | modifiers).toString().toStdString());
        window.sourceList().setFocus();
        Press(key, modifiers);
        ASSERT_EQ(QApplication::activePopupWidget(), &menu);
        EXPECT_EQ(menu.geometry().top(), below);
        // The first item is already active, so the arrow keys start from Help Topics.
        EXPECT_EQ(menu.activeAction(), &window.menuAction(Command::HelpTopics));
        Press(Qt::Key_Down);
        EXPECT_EQ(menu.activeAction(), &window.menuAction(Command::TellAFriend));
        Press(Qt::Key_Escape);
        EXPECT_FALSE(menu.isVisible());
    }

    // The walk ends in the chosen command.
    Press(Qt::Key_F10);
    Press(Qt::Key_Down);
    Press(Qt::Key_Down);
    Press(Qt::Key_Return);
    EXPECT_FALSE(menu.isVisible());
    ASSERT_EQ(shell.urls.size(), 1);
    EXPECT_TRUE(shell.urls[0].startsWith("mailto:")) << shell.urls[0].toStdString();
}

TEST_F(MainWindowTest, EscAndCtrlWCloseTheHelpWindow)
{
    for (const auto& [key, modifiers] : {std::pair(Qt::Key_Escape, Qt::KeyboardModifiers()),
             std::pair(Qt::Key_W, Qt::KeyboardModifiers(Qt::ControlModifier))}) {
        SCOPED_TRACE(QKeySequence(key | modifiers).toString().toStdString());
        window.run(Command::HelpTopics);
        // Closed, the window deletes itself, maybe while the key is handled.
        const QPointer<QWidget> help = window.help().window();
        ASSERT_NE(help, nullptr);
        help->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(help));

        Press(key, modifiers);

        // The help window is either already deleted or hidden.
        EXPECT_TRUE(!help || !help->isVisible());
        // Runs the pending deletions, so the window's help reference reads null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(window.help().window(), nullptr);
        // Re-activates the main window for the next key.
        Activate();
    }
}

TEST_F(MainWindowTest, DelDeletesOutputsInTheOutputListAndRemovesSourcesInTheSourceList)
{
    Add("a.swf", test::PcmSwf(1));
    Add("b.swf", test::PcmSwf(1));
    window.sourceList().selectOnly(0);
    Convert(Command::ConvertSelectedToWav);
    const std::string output = window.sources().front()->outputs.at(0).path;
    SelectOutputs({0});
    dialogs.answers = {MessageAnswer::Yes};

    window.outputList().setFocus();
    // Delete on the output list asks the Trash question, which the scripted Yes accepts; the
    // sources are untouched.
    Press(Qt::Key_Delete);
    EXPECT_EQ(Messages(), QStringList({"Move 'a.wav' to the Trash?"}));
    EXPECT_FALSE(files::Exists(output));
    EXPECT_EQ(window.outputList().rowCount(), 0);
    EXPECT_EQ(window.sources().size(), 2u);

    window.sourceList().setFocus();
    // Delete on the source list removes the row without asking another question.
    Press(Qt::Key_Delete);
    EXPECT_EQ(Column(window.sourceList(), kSourceFile), QStringList({"b.swf"}));
    EXPECT_EQ(dialogs.messages.size(), 1u);
}

TEST_F(MainWindowTest, SkinnedControlsHaveNamesTakeTabAndShowTheirFocus)
{
    EXPECT_EQ(AccessibleName(&window.sourceList()), "Source files");
    EXPECT_EQ(AccessibleName(&window.outputList()), "Output files");
    std::map<QString, QPushButton*> named;
    // Every push button must have an accessible name; the map keeps one button per name for the
    // checks below.
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        EXPECT_FALSE(AccessibleName(button).isEmpty()) << button->objectName().toStdString();
        named[AccessibleName(button)] = button;
    }
    for (const char* name : {"Add Files", "Add Folder", "Remove All", "Convert to MP3",
             "Convert to WAV", "Merge MP3", "Help", "Minimize", "Close", "Visit Wavelory Homepage"})
        EXPECT_TRUE(named.count(name)) << name;

    // Tab from the source list comes round to it again past the buttons,
    // the "?" button and the link among them.
    window.sourceList().setFocus();
    QStringList reached;
    // Stops once the source list has been reached twice, at the start and after coming round; the
    // limit of 30 presses ends a tab chain that never comes back.
    for (int i = 0; i < 30 && reached.count(AccessibleName(&window.sourceList())) < 2; ++i) {
        reached << AccessibleName(QApplication::focusWidget());
        Press(Qt::Key_Tab);
    }
    for (const char* name : {"Add Files", "Output files", "Help", "Visit Wavelory Homepage"})
        EXPECT_TRUE(reached.contains(name)) << name;

    // Each kind of skinned button, and a list, shows plainly that it has the
    // focus.
    for (QWidget* control :
        {static_cast<QWidget*>(named["Add Files"]), static_cast<QWidget*>(named["Help"]),
            static_cast<QWidget*>(named["Visit Wavelory Homepage"]),
            static_cast<QWidget*>(&window.outputList())}) {
        ASSERT_NE(control, nullptr);
        SCOPED_TRACE(AccessibleName(control).toStdString());
        // Focus goes elsewhere first, so the plain grab shows the control without focus.
        window.sourceList().setFocus();
        const QImage plain = control->grab().toImage();
        // The focus is given the way a Tab press gives it. The bound below is the control's
        // perimeter in pixels, e.g. 260 for a 100 by 30 button.
        control->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(control->hasFocus());
        // A ring's worth of pixels changes, and plainly so.
        EXPECT_GE(PlainlyChangedPixels(plain, control->grab().toImage()),
            2 * (control->width() + control->height()));
    }
}

TEST_F(MainWindowTest, TheEmptySourceListAsksForDrops)
{
    QWidget& sources = *window.sourceList().viewport();
    // The empty source list draws something on its viewport, while the empty output list stays one
    // colour.
    EXPECT_TRUE(HasDrawing(sources.grab().toImage()));
    EXPECT_FALSE(HasDrawing(window.outputList().viewport()->grab().toImage()));

    Add("a.swf", test::PcmSwf(1));
    const QRect row = window.sourceList().visualItemRect(window.sourceList().topLevelItem(0));
    // Covers everything below the first row: e.g. for a row ending at y 19 in a viewport 200 high,
    // the area starts at y 20 and is 180 high. Once a row is there, nothing is drawn below it.
    const QRect belowTheRow(
        0, row.bottom() + 1, sources.width(), sources.height() - row.bottom() - 1);
    EXPECT_FALSE(HasDrawing(sources.grab(belowTheRow).toImage()));

    window.run(Command::RemoveAll);
    // Emptying the list brings the drawing back.
    EXPECT_TRUE(HasDrawing(sources.grab().toImage()));
}

TEST_F(MainWindowTest, FirstRunOpensTheHelpOnceAndHelpTopicsReusesItsWindow)
{
    // Removing FirstRun makes the step act as it would on a first start.
    SetOption("FirstRun", QVariant());
    window.runFirstRunStep();
    ASSERT_NE(window.help().window(), nullptr);
    // Sized to its page within the screen, never over all of it.
    const QRect screen = window.screen()->availableGeometry();
    EXPECT_FALSE(window.help().window()->isMaximized());
    EXPECT_TRUE(screen.contains(window.help().window()->frameGeometry()));
    EXPECT_LT(window.help().window()->width(), screen.width());
    EXPECT_EQ(window.help().window()->windowTitle(), "Wavelory Help");
    // After running, the step stores FirstRun as 0, so the next call opens nothing.
    EXPECT_EQ(Option("FirstRun").toInt(), 0);

    window.help().close();
    // Flushes the help window's pending deletion, so its reference is null before the second step
    // runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    window.runFirstRunStep();
    EXPECT_EQ(window.help().window(), nullptr);

    window.run(Command::HelpTopics);
    const QWidget* first = window.help().window();
    ASSERT_NE(first, nullptr);
    // F1 and Help Topics reuse the open help window rather than making another.
    QTest::keyClick(&window, Qt::Key_F1);
    EXPECT_EQ(window.help().window(), first);
}

// Beside the main window where the screen has room on either side; else
// on the side with more room, covering as little of it as can be.
TEST(HelpPlacementTest, TheHelpGoesBesideTheMainWindow)
{
    const QRect screen(0, 0, 1600, 900);
    const struct {
        QRect main;
        QRect placed;
    } cases[] = {
        {{100, 100, 700, 500}, {808, 100, 600, 800}},
        {{850, 50, 700, 500}, {242, 50, 600, 800}},
        {{500, 300, 700, 500}, {0, 100, 600, 800}},
        {{200, 300, 1000, 500}, {1000, 100, 600, 800}},
        {{400, 300, 1000, 500}, {0, 100, 600, 800}},
    };
    // E.g. a main window over x 100 to 800 leaves 800 pixels on the right, so the help sits at x
    // 808. Over 500 to 1200, the left's 500 pixels beat the right's 400, so the help goes to x 0;
    // being 800 high from y 300, it is raised to y 100 to end at the screen's bottom, 900. Over
    // 200 to 1200 neither side has 600, and the right's 400 beats the left's 200, so the help sits
    // flush right at x 1000.
    for (const auto& [main, placed] : cases)
        EXPECT_EQ(qt::HelpPlacement(main, QSize(600, 800), screen), placed) << main.x();
    // A help window larger than the screen is given the whole screen.
    EXPECT_EQ(qt::HelpPlacement({0, 0, 10, 10}, QSize(2000, 2000), screen), screen);
}

TEST_F(MainWindowTest, TheHelpPageFollowsADarkPalette)
{
    window.run(Command::HelpTopics);
    qt::HelpWindow* help = window.help().window();
    ASSERT_NE(help, nullptr);
    const auto background = [help] {
        // Reads the page's background from the root frame of its document.
        return help->document()->rootFrame()->frameFormat().background().color();
    };
    EXPECT_FALSE(help->isDark());
    const QColor light = background();

    QPalette dark = help->palette();
    // Dark Window and Base colours make the help count as dark; its page then turns dark, below
    // lightness 64, and differs from the light page.
    dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    dark.setColor(QPalette::Base, QColor(0x18, 0x18, 0x18));
    help->setPalette(dark);
    EXPECT_TRUE(help->isDark());
    EXPECT_LT(background().lightness(), 64);
    EXPECT_NE(background(), light);
    // Its text is still there, in light colours.
    EXPECT_TRUE(help->toPlainText().contains(QStringLiteral("Wavelory Help")));

    // A palette built from one light colour brings the help back to light.
    help->setPalette(QPalette(QColor(0xF0, 0xF0, 0xF0)));
    EXPECT_FALSE(help->isDark());
}

// The end of a batch is told by a bar over the lists rather than a message
// box: its line, the folder of the first output and the details of what
// went wrong. It stays until dismissed, which gives the lists their room
// back, and the next batch brings it back.
TEST_F(MainWindowTest, ABatchEndsWithASummaryBarThatStaysUntilDismissed)
{
    Add("good.swf", test::PcmSwf(2));
    Add("broken.swf", test::PcmSwf(1));
    folder.WriteFile("broken.swf", {'F', 'W', 'S'}); // damaged after it was added
    qt::BatchSummaryBar& bar = window.summaryBar();
    // The source list's place before any bar appears, kept to compare against once the bar shows
    // and goes.
    const QRect room = window.sourceList().geometry();
    EXPECT_TRUE(bar.isHidden());

    Convert(Command::ConvertAllToWav);
    EXPECT_TRUE(dialogs.messages.empty());
    ASSERT_TRUE(bar.isVisible());
    // good.swf saved its two sounds and broken.swf failed, so the line reads 2 files, 2 sounds
    // saved and 1 failed.
    EXPECT_EQ(bar.text(), "2 files: 2 sounds saved, 1 failed");
    EXPECT_EQ(bar.iconName(), "status-failed");
    const QRect sources = window.sourceList().geometry();
    // The bar takes the top of the list's old place, and the list moves below it.
    EXPECT_EQ(bar.geometry().top(), room.top());
    EXPECT_LT(bar.geometry().bottom(), sources.top());
    EXPECT_EQ(bar.width(), room.width());
    EXPECT_GE(bar.height(), bar.showFolderButton().sizeHint().height());

    shell.shown.clear();
    QTest::mouseClick(&bar.showFolderButton(), Qt::LeftButton);
    // Show Folder asks the shell to show the first output of the first source.
    EXPECT_EQ(shell.shown, QStringList({FromPath(window.sources().front()->outputs[0].path)}));
    QTest::mouseClick(&bar.detailsButton(), Qt::LeftButton);
    ASSERT_NE(window.detailsDialog(), nullptr);
    EXPECT_TRUE(window.detailsDialog()->isVisible());
    // Each failed file is listed by name, with its reason indented four spaces on the next line.
    EXPECT_EQ(window.detailsDialog()->text(),
        "Failed to convert the following files.\n\nbroken.swf\n    not a SWF movie\n");
    window.detailsDialog()->reject();

    QTest::mouseClick(&bar.closeButton(), Qt::LeftButton);
    EXPECT_TRUE(bar.isHidden());
    // Dismissed, the bar gives the list back its old top.
    EXPECT_EQ(window.sourceList().geometry().top(), room.top());

    window.sourceList().selectOnly(0);
    Convert(Command::ConvertSelectedToMp3);
    ASSERT_TRUE(bar.isVisible());
    // A batch with no failure hides Details but keeps Show Folder.
    EXPECT_EQ(bar.text(), "1 file: 2 sounds saved");
    EXPECT_EQ(bar.iconName(), "status-converted");
    EXPECT_TRUE(bar.detailsButton().isHidden());
    EXPECT_FALSE(bar.showFolderButton().isHidden());
}

// A source's state shows by its icon beside its text; Enter, or Details in
// its menu, opens what its last conversion came to, to read and copy.
TEST_F(MainWindowTest, EnterOpensTheDetailsOfTheSelectedSource)
{
    const std::string whole = Add("whole.swf", test::PcmSwf(1));
    Add("damaged.swf", test::PcmSwf(2));
    // Wraps the real conversion and marks damaged.swf as Partial with two warnings, leaving the
    // other result as it was.
    window.batchConverter().setConverter(
        [](const ConversionRequest& request, ProgressSink& progress) {
            ConversionResult result = ConvertSource(request, progress);
            if (files::FileName(request.path) == "damaged.swf") {
                result.status = ConversionStatus::Partial;
                result.warnings = {"the movie ends in the middle of a tag", "sound 2 is cut short"};
            }
            return result;
        });
    Convert(Command::ConvertAllToWav);
    SortableListView& list = window.sourceList();
    // A partial result adds ", damaged" to the count, stores Partial under the state role, and
    // puts an icon beside the text.
    EXPECT_EQ(Column(list, kSourceStatus), QStringList({"1 Sound(s)", "2 Sound(s), damaged"}));
    EXPECT_EQ(list.topLevelItem(1)->data(kSourceStatus, qt::kCellStateRole).toInt(),
        static_cast<int>(SourceState::Partial));
    EXPECT_FALSE(list.topLevelItem(1)->icon(kSourceStatus).isNull());
    EXPECT_EQ(window.summaryBar().iconName(), "status-partial");

    list.selectOnly(1);
    list.setFocus();
    window.updateMenuStates();
    EXPECT_TRUE(window.menuAction(Command::SourceDetails).isEnabled());
    // Return on the source list opens the details of the selected row. The dialog is titled by the
    // file name and filled by texts::SourceDetails from that source's last outcome.
    QTest::keyClick(&list, Qt::Key_Return);
    ASSERT_NE(window.detailsDialog(), nullptr);
    qt::DetailsDialog& details = *window.detailsDialog();
    EXPECT_TRUE(details.isVisible());
    EXPECT_EQ(details.windowTitle(), "damaged.swf");
    const SourceFile& damaged = *window.sources()[1];
    EXPECT_EQ(details.text().toStdString(),
        texts::SourceDetails(damaged, window.batchConverter().lastOutcome(damaged.id)));
    EXPECT_TRUE(details.text().contains("\n    sound 2 is cut short\n"));
    // The text can be selected and copied whole.
    details.textView().selectAll();
    details.textView().copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), details.text());
    details.reject();

    Activate();
    list.selectOnly(0);
    // The menu action opens the same dialog for the other row; its text starts with the source's
    // full path.
    window.menuAction(Command::SourceDetails).trigger();
    ASSERT_NE(window.detailsDialog(), nullptr);
    EXPECT_TRUE(window.detailsDialog()->text().startsWith("Source: " + FromPath(whole) + "\n"));
    window.detailsDialog()->reject();
}

// What the desktop could not do is told in the window's bar, naming the
// file; a file gone from the disk is told as gone, and nothing is asked.
TEST_F(MainWindowTest, FailuresToPlayOrShowAreToldInTheWindow)
{
    Add("a.swf", test::PcmSwf(1));
    window.sourceList().selectOnly(0);
    Convert(Command::ConvertSelectedToWav);
    SelectOutputs({0});
    const std::string output = window.sources().front()->outputs[0].path;
    const QString outputName = FromPath(files::FileName(output));
    qt::BatchSummaryBar& bar = window.summaryBar();
    ASSERT_NE(bar.summary(), nullptr);
    // Every shell call now fails with kShellNoAssociation.
    shell.openResult = qt::kShellNoAssociation;
    shell.browseResult = qt::kShellNoAssociation;
    shell.showResult = qt::kShellNoAssociation;

    // From the summary itself, whose place the message takes.
    QTest::mouseClick(&bar.showFolderButton(), Qt::LeftButton);
    EXPECT_EQ(bar.text(), "The file manager could not show \u201C" + outputName + "\u201D.");
    // The failure message replaces the summary, so the summary's folder and details buttons go
    // with it.
    EXPECT_EQ(bar.summary(), nullptr);
    EXPECT_TRUE(bar.showFolderButton().isHidden());
    EXPECT_TRUE(bar.detailsButton().isHidden());

    const std::pair<Command, QString> cases[] = {
        {Command::PlaySource, QStringLiteral("No program is set to open \u201Ca.swf\u201D.")},
        {Command::BrowseSourceFolder,
            QStringLiteral("The file manager could not show \u201Ca.swf\u201D.")},
        {Command::PlayOutput, "No program is set to open \u201C" + outputName + "\u201D."},
        {Command::BrowseOutputFolder,
            "The file manager could not show \u201C" + outputName + "\u201D."},
    };
    for (const auto& [command, text] : cases) {
        // The bar is closed first, so a visible bar must come from this command.
        QTest::mouseClick(&bar.closeButton(), Qt::LeftButton);
        window.run(command);
        EXPECT_TRUE(bar.isVisible()) << text.toStdString();
        EXPECT_EQ(bar.text(), text);
    }
    EXPECT_EQ(shell.browsed.size(), 1) << "the browser is the last resort of a movie only";
    EXPECT_TRUE(dialogs.messages.empty());

    // With the output file deleted, both output commands say so without calling the shell.
    ASSERT_TRUE(files::Remove(output));
    shell.opened.clear();
    shell.shown.clear();
    window.run(Command::PlayOutput);
    EXPECT_EQ(bar.text(), "\u201C" + outputName + "\u201D is no longer on disk.");
    window.run(Command::BrowseOutputFolder);
    EXPECT_EQ(bar.text(), "\u201C" + outputName + "\u201D is no longer on disk.");
    EXPECT_TRUE(shell.opened.isEmpty());
    EXPECT_TRUE(shell.shown.isEmpty());
}

} // namespace
} // namespace wavelory
