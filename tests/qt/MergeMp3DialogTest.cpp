/*
 * Tests the merge-MP3 dialog by calling its public slots and reading back its widgets. The fixture
 * writes each MP3 output as a real file in a temporary folder and adds sources to a collection. It
 * then builds the dialog from that collection together with a fake shell and fake dialogs, which
 * record opened paths, save requests and messages and hand back scripted answers. A typical test
 * adds sources, calls Open(), sets selections with Select and calls slots such as addMp3, moveUp
 * or merge. It then maps each MP3 row back to its record through the row's id. Show() is used only
 * where focus, key presses or mouse clicks must reach real widgets.
 */
#include "app/qt/MergeMp3Dialog.h"

#include "app/RowTexts.h"
#include "app/Texts.h"
#include "app/qt/QtText.h"
#include "app/qt/SortableListView.h"
#include "tests/qt/FakeDesktop.h"
#include "tests/support/TempFolder.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace wavelory::test {
namespace {

using qt::MergeMp3Dialog;
using qt::SortableListView;
using Button = MergeMp3Dialog::Button;

// Fixture that owns the sources, the fakes and the dialog under test, plus helpers that turn list
// contents into plain vectors that the assertions can compare.
class MergeMp3DialogTest : public testing::Test {
protected:
    // An MP3 output written to the temporary folder, its bytes unlike any
    // other file's so that a join shows which went where.
    ExtractedSound Mp3(const std::string& name, std::size_t size = 16, std::uint32_t rate = 44100)
    {
        // Each byte is (i * 7 + n * 31) mod 256, where n is how many files have been made so far.
        // The first file starts 31, 38, 45 and the second starts 62, 69, 76, so the output of a
        // merge shows which input landed where.
        std::vector<std::uint8_t> bytes(size);
        // Incremented before the loop, so the first file already uses n = 1.
        ++filesMade_;
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<std::uint8_t>(i * 7 + filesMade_ * 31);
        ExtractedSound sound;
        sound.channels = 2;
        sound.bitsPerSample = 16;
        sound.sampleRate = rate;
        // Three seconds' worth at the given rate, for example 132300 at 44100.
        sound.sampleCount = rate * 3;
        sound.format = OutputFormat::Mp3;
        // The bytes really go to disk, so merge, delete and play tests act on existing files.
        sound.path = folder.WriteFile(name, bytes);
        // Only outputs marked on disk are offered for merging;
        // AddListsOnlyMp3FilesOnDiskOfTheSelectedSources clears this flag to check it.
        sound.onDisk = true;
        return sound;
    }

    // The source itself is only a path under the folder; no file is written for it. The returned
    // reference stays valid as more sources are pushed, because each SourceFile lives on the heap
    // behind its own unique_ptr.
    const SourceFile& AddSource(const std::string& name, std::vector<ExtractedSound> outputs)
    {
        auto source = std::make_unique<SourceFile>();
        source->id = NewRecordId();
        // Anything not ending in ".flv" counts as SWF, including the "pack.zip" of the archive
        // test.
        source->kind = name.ends_with(".flv") ? SourceKind::Flv : SourceKind::Swf;
        source->path = folder / name;
        StoreOutputs(*source, std::move(outputs));
        sources.push_back(std::move(source));
        return *sources.back();
    }

    MergeMp3Dialog& Open()
    {
        // Each call replaces any earlier dialog, which the font-size loop relies on to start
        // afresh. The help callback only counts how often help was asked for.
        dialog = std::make_unique<MergeMp3Dialog>(sources, shell, dialogs, [this] { ++helpShown; });
        return *dialog;
    }

    // Shown and active, for what needs the focus or real input events.
    void Show()
    {
        dialog->show();
        dialog->activateWindow();
        // A failed ASSERT here returns only from Show, not from the calling test.
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    }

    SortableListView& mp3List() const { return dialog->mp3List(); }
    SortableListView& sourceList() const { return dialog->sourceList(); }

    // Clearing first makes the given rows the whole selection, and an empty vector leaves nothing
    // selected. Every row given must exist.
    static void Select(SortableListView& list, const std::vector<int>& rows)
    {
        list.clearSelection();
        for (const int row : rows)
            list.topLevelItem(row)->setSelected(true);
    }

    // Reads the texts in the order the list shows them, so it reflects sorting and moves.
    static std::vector<std::string> Column(const SortableListView& list, int column)
    {
        std::vector<std::string> texts;
        for (int row = 0; row < list.rowCount(); ++row)
            texts.push_back(list.textAt(row, column).toStdString());
        return texts;
    }

    std::vector<std::string> Mp3Paths() const { return Column(mp3List(), kMergeMp3Path); }

    // Yields "1" to "count", which is what a number column shows after renumbering; a count of 0
    // gives an empty vector.
    static std::vector<std::string> Numbers(std::size_t count)
    {
        std::vector<std::string> numbers;
        for (std::size_t i = 1; i <= count; ++i)
            numbers.push_back(std::to_string(i));
        return numbers;
    }

    // The outputs the MP3 rows name.
    std::vector<const ExtractedSound*> Mp3Records() const
    {
        std::vector<const ExtractedSound*> records;
        for (int row = 0; row < mp3List().rowCount(); ++row) {
            const RowId id = mp3List().idAt(row);
            const SourceFile* source = FindSourceById(sources, id.source);
            records.push_back(source ? FindOutputById(*source, id.output) : nullptr);
        }
        return records;
    }

    bool Enabled(Button which) const { return dialog->button(which).isEnabled(); }

    // Members are destroyed in reverse order, so the dialog, declared last, goes before the
    // collection, the fakes and the folder it was built from.
    TempFolder folder;
    SourceCollection sources;
    FakeShell shell;
    FakeDialogs dialogs;
    int helpShown = 0;
    std::unique_ptr<MergeMp3Dialog> dialog;

private:
    std::size_t filesMade_ = 0;
};

// Every button, so a test can check the enabled state of all of them at once.
constexpr Button kAllButtons[] = {Button::Merge, Button::PlayMp3, Button::Up, Button::Down,
    Button::Remove, Button::RemoveAll, Button::Help, Button::AddMp3, Button::AddAllMp3,
    Button::PlaySource, Button::Close};

// Checks the first state: every source listed in collection order, an empty MP3 list, a fixed
// size, and only Add All, Help and Close enabled.
TEST_F(MergeMp3DialogTest, OpensWithEverySourceAndOnlyAddAllAvailable)
{
    const SourceFile& movie = AddSource("movie.swf", {Mp3("a.mp3")});
    const SourceFile& video = AddSource("video.flv", {});
    Open();

    EXPECT_EQ(dialog->windowTitle().toStdString(), "Merge MP3");
    // As high as the layout has it, and as wide as the buttons' captions need.
    EXPECT_EQ(dialog->height(), 445);
    EXPECT_GE(dialog->width(), 584);
    // Minimum equal to maximum means the dialog cannot be resized.
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
    ASSERT_EQ(sourceList().rowCount(), 2);
    EXPECT_EQ(Column(sourceList(), kMergeSourceNumber), Numbers(2));
    EXPECT_EQ(Column(sourceList(), kMergeSourcePath), (std::vector{movie.path, video.path}));
    // A source row's id carries output 0, since it names the source as a whole.
    EXPECT_EQ(sourceList().idAt(0), (RowId{movie.id, 0}));
    EXPECT_EQ(sourceList().idAt(1), (RowId{video.id, 0}));
    EXPECT_EQ(sourceList().selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(mp3List().selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(mp3List().rowCount(), 0);

    for (const Button which : kAllButtons) {
        const bool expected =
            which == Button::AddAllMp3 || which == Button::Help || which == Button::Close;
        EXPECT_EQ(Enabled(which), expected) << dialog->button(which).text().toStdString();
    }

    // With no sources at all, even Add All starts disabled. The empty help callback is never
    // called here.
    SourceCollection none;
    MergeMp3Dialog empty(none, shell, dialogs, {});
    EXPECT_FALSE(empty.button(Button::AddAllMp3).isEnabled());
}

// Walks the real focus chain from the first caption. It checks that the controls come in the given
// order, column by column, and then checks where they sit.
TEST_F(MergeMp3DialogTest, ControlsFollowTheTabOrderInsideTheirColumn)
{
    Open();
    // Each list has its caption above it; captions take no focus.
    const std::vector<std::string> expected = {"MP3 files to merge, in order:", "<mp3 list>",
        "&Merge", "&Play MP3", "&Up", "&Down", "&Remove", "R&emove All", "&Help",
        "Converted SWF/FLV files:", "<source list>", "&Add MP3", "Add A&ll MP3", "Play &SWF/FLV",
        "&Close"};
    std::vector<std::string> order;
    std::vector<QWidget*> widgets;
    // The chain also holds the lists' own parts (header, scroll bars).
    QWidget* const first = dialog->findChild<QLabel*>(QStringLiteral("mp3ListLabel"));
    ASSERT_NE(first, nullptr);
    QWidget* widget = first;
    // Starts at the first caption and stops when the chain comes back to it. The limit of 100
    // steps stops the walk if the chain never returns.
    for (int step = 0; step < 100 && (step == 0 || widget != first); ++step) {
        // Only direct children of the dialog are recorded, which skips the headers, viewports and
        // scroll bars inside the lists.
        if (widget->parentWidget() == dialog.get()) {
            if (widget == &mp3List())
                order.push_back("<mp3 list>");
            else if (widget == &sourceList())
                order.push_back("<source list>");
            else if (auto* button = qobject_cast<QPushButton*>(widget))
                order.push_back(button->text().toStdString());
            else if (auto* label = qobject_cast<QLabel*>(widget)) {
                order.push_back(label->text().toStdString());
                EXPECT_EQ(label->focusPolicy(), Qt::NoFocus);
                // Each caption's buddy is the next control in the chain, so its mnemonic gives
                // focus to the list right after it.
                EXPECT_EQ(label->buddy(), widget->nextInFocusChain()) << order.back();
            } else
                order.push_back("<other>");
            widgets.push_back(widget);
        }
        widget = widget->nextInFocusChain();
    }
    EXPECT_EQ(order, expected);

    // Each list in its place, of whole rows (see
    // ListsShowWholeRowsAndTitlesApartAtEveryFontSize).
    EXPECT_EQ(mp3List().geometry().topLeft(), QPoint(11, 24));
    EXPECT_EQ(mp3List().width(), 474);
    EXPECT_LE(mp3List().height(), 270);
    EXPECT_EQ(sourceList().geometry().topLeft(), QPoint(11, 317));
    EXPECT_EQ(sourceList().width(), 474);
    EXPECT_LE(sourceList().height(), 119);
    const QRect inside = dialog->rect();
    // Every control lies inside the dialog and no two overlap; each pair is checked once.
    for (std::size_t i = 0; i < widgets.size(); ++i) {
        const QRect place = widgets[i]->geometry();
        EXPECT_TRUE(inside.contains(place)) << order[i];
        for (std::size_t j = i + 1; j < widgets.size(); ++j) {
            EXPECT_FALSE(place.intersects(widgets[j]->geometry())) << order[i] << " " << order[j];
        }
        if (auto* button = qobject_cast<QPushButton*>(widgets[i])) {
            // One column, as wide as the widest caption needs, 52 units at
            // least; the margin on its right is the one on the lists' left.
            EXPECT_EQ(place.left(), 495) << order[i];
            // widgets[2] is "&Merge" (caption, list, then Merge), so all buttons must match its
            // size.
            EXPECT_EQ(place.width(), widgets[2]->width()) << order[i];
            EXPECT_GE(place.width(), 78) << order[i];
            EXPECT_GE(place.width(), button->sizeHint().width()) << order[i];
            EXPECT_EQ(inside.right() - place.right(), 11) << order[i];
            EXPECT_EQ(place.height(), widgets[2]->height()) << order[i];
            EXPECT_GE(place.height(), 22) << order[i];
            // No button is default or auto-default; EnterMergesNothingAndEscapeCloses depends on
            // this.
            EXPECT_FALSE(button->isDefault() || button->autoDefault()) << order[i];
        }
    }
}

// At the dialog's own small font and at larger ones, each list shows whole
// rows below its header, as many as its place has room for, and every
// title, and every text of the columns of numbers, in full with room to
// spare.
TEST_F(MergeMp3DialogTest, ListsShowWholeRowsAndTitlesApartAtEveryFontSize)
{
    // 12 outputs in each of 9 sources gives 108 MP3 rows, far more than either list can show.
    std::vector<ExtractedSound> outputs;
    for (int i = 0; i < 12; ++i)
        outputs.push_back(Mp3("sound_" + std::to_string(i) + ".mp3"));
    for (int i = 0; i < 9; ++i)
        AddSource("movie_" + std::to_string(i) + ".swf", outputs);
    struct ListCase {
        const SortableListView& list;
        QRect place; // as the layout has it
        std::vector<int> textColumns;
    };
    // 0.0 keeps the dialog's own font; the other values enlarge it to that many points.
    for (const qreal points : {0.0, 10.0, 16.0}) {
        SCOPED_TRACE(points);
        Open();
        if (points > 0) {
            QFont larger = dialog->font();
            larger.setPointSizeF(points);
            dialog->setFont(larger);
        }
        dialog->addAllMp3();
        ASSERT_EQ(mp3List().rowCount(), 108);
        Show();
        const ListCase lists[] = {
            {mp3List(), QRect(11, 24, 474, 270),
                {kMergeMp3Number, kMergeMp3Time, kMergeMp3Rate, kMergeMp3Type, kMergeMp3Bits}},
            {sourceList(), QRect(11, 317, 474, 119), {kMergeSourceNumber, kMergeSourceSounds}},
        };
        for (const ListCase& c : lists) {
            const SortableListView& list = c.list;
            SCOPED_TRACE(list.columnCount());
            // More rows than fit: a scroll bar each way.
            ASSERT_TRUE(list.verticalScrollBar()->isVisible());
            ASSERT_TRUE(list.horizontalScrollBar()->isVisible());
            const int row = list.visualItemRect(list.topLevelItem(0)).height();
            ASSERT_GT(row, 0);
            // The viewport height is a whole multiple of the row height, so no row is cut at the
            // bottom.
            EXPECT_EQ(list.viewport()->height() % row, 0)
                << list.viewport()->height() << " " << row;
            EXPECT_GE(list.viewport()->height(), row);
            const QRect place = list.geometry();
            EXPECT_EQ(place.topLeft(), c.place.topLeft());
            EXPECT_EQ(place.width(), c.place.width());
            // The list may end above its place, but by less than one row. With the MP3 list's
            // bottom at 24 + 270 - 1 = 293 and rows 16 high, its bottom must lie between 278 and
            // 293.
            EXPECT_LE(place.bottom(), c.place.bottom());
            EXPECT_GT(place.bottom() + row, c.place.bottom());

            const QHeaderView& header = *list.header();
            const QFontMetrics titleMetrics(header.font());
            const QFontMetrics textMetrics(list.font());
            // The header style's margin applies on both sides of a title, hence twice the margin
            // in the checks below.
            const int margin =
                header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
            for (int column = 0; column < list.columnCount(); ++column) {
                const QString title = list.headerItem()->text(column);
                SCOPED_TRACE(title.toStdString());
                EXPECT_GE(
                    header.sectionSize(column), titleMetrics.horizontalAdvance(title) + 2 * margin);
                // Only the columns in textColumns must fit their widest text; the others are
                // checked for their titles alone.
                if (std::find(c.textColumns.begin(), c.textColumns.end(), column) ==
                    c.textColumns.end())
                    continue;
                int widest = 0;
                for (int i = 0; i < list.rowCount(); ++i)
                    widest =
                        std::max(widest, textMetrics.horizontalAdvance(list.textAt(i, column)));
                EXPECT_GE(header.sectionSize(column), widest + 2 * margin);
            }
        }
    }
}

// A movie inside an archive is named as the main window names it, and is no
// file a program could open.
TEST_F(MergeMp3DialogTest, AnArchiveEntryIsNamedByItsInnerPathAndDoesNotPlay)
{
    AddSource("pack.zip", {Mp3("a.mp3")});
    // The entry is set before Open, so the dialog sees the source as a member of an archive.
    sources.back()->entry = ArchiveEntry{"games/intro.swf", 1, 100, SourceKind::Swf, ""};
    Open();
    ASSERT_EQ(sourceList().rowCount(), 1);
    EXPECT_EQ(
        sourceList().textAt(0, kMergeSourceFile).toStdString(), "pack.zip \u203A games/intro.swf");
    EXPECT_EQ(sourceList().textAt(0, kMergeSourcePath).toStdString(),
        folder / "pack.zip \u203A games/intro.swf");

    Select(sourceList(), {0});
    EXPECT_TRUE(Enabled(Button::AddMp3));
    EXPECT_FALSE(Enabled(Button::PlaySource));
    // Calling the slot directly, with the button disabled, still opens nothing.
    dialog->playSource();
    EXPECT_TRUE(shell.opened.isEmpty());
}

// Source-list selections enable Add and Play Source. MP3-list selections enable the row commands,
// while Remove All and Merge depend only on the rows present.
TEST_F(MergeMp3DialogTest, SelectionsEnableTheCommandsOfTheirList)
{
    AddSource("movie.swf", {Mp3("a.mp3"), Mp3("b.mp3")});
    Open();

    Select(sourceList(), {0});
    EXPECT_TRUE(Enabled(Button::AddMp3));
    EXPECT_TRUE(Enabled(Button::PlaySource));
    Select(sourceList(), {});
    EXPECT_FALSE(Enabled(Button::AddMp3));
    EXPECT_FALSE(Enabled(Button::PlaySource));

    dialog->addAllMp3();
    const Button rowCommands[] = {Button::PlayMp3, Button::Up, Button::Down, Button::Remove};
    Select(mp3List(), {1});
    for (const Button which : rowCommands) {
        EXPECT_TRUE(Enabled(which));
    }
    EXPECT_TRUE(Enabled(Button::RemoveAll));
    Select(mp3List(), {});
    for (const Button which : rowCommands) {
        EXPECT_FALSE(Enabled(which));
    }
    // With two rows and nothing selected, Remove All and Merge stay enabled.
    EXPECT_TRUE(Enabled(Button::RemoveAll));
    EXPECT_TRUE(Enabled(Button::Merge));
}

TEST_F(MergeMp3DialogTest, AddListsOnlyMp3FilesOnDiskOfTheSelectedSources)
{
    // Made by the MP3 helper but marked WAV, so only its format keeps it out of the list.
    ExtractedSound wav = Mp3("b.wav");
    wav.format = OutputFormat::Wav;
    ExtractedSound gone = Mp3("c.mp3");
    gone.onDisk = false;
    const SourceFile& movie = AddSource("movie.swf", {Mp3("a.mp3"), wav, gone});
    const SourceFile& video = AddSource("video.flv", {Mp3("d.mp3")});
    const SourceFile& last = AddSource("last.swf", {Mp3("e.mp3"), Mp3("f.mp3")});
    Open();

    // Selected as {2, 0}, yet movie's file comes first: outputs are added in list order, not in
    // the order of selection. The WAV output and the missing one are skipped, leaving three rows.
    Select(sourceList(), {2, 0});
    dialog->addMp3();
    EXPECT_EQ(Mp3Records(), (std::vector{&movie.outputs[0], &last.outputs[0], &last.outputs[1]}));
    EXPECT_EQ(Column(mp3List(), kMergeMp3Number), Numbers(3));
    EXPECT_EQ(mp3List().textAt(1, kMergeMp3File).toStdString(), "e.mp3");
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(Enabled(Button::Merge));
    EXPECT_TRUE(Enabled(Button::RemoveAll));

    // A source added again lists its files again.
    Select(sourceList(), {0});
    dialog->addMp3();
    EXPECT_EQ(Mp3Records(),
        (std::vector{&movie.outputs[0], &last.outputs[0], &last.outputs[1], &movie.outputs[0]}));
    EXPECT_EQ(Column(mp3List(), kMergeMp3Number), Numbers(4));

    dialog->removeAll();
    // Add All takes every source in list order, including video's single file.
    dialog->addAllMp3();
    EXPECT_EQ(Mp3Records(),
        (std::vector{&movie.outputs[0], &video.outputs[0], &last.outputs[0], &last.outputs[1]}));
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(MergeMp3DialogTest, AddWithNothingToAddSaysSo)
{
    ExtractedSound wav = Mp3("b.wav");
    wav.format = OutputFormat::Wav;
    ExtractedSound gone = Mp3("c.mp3");
    gone.onDisk = false;
    AddSource("movie.swf", {wav, gone});
    AddSource("video.flv", {});
    AddSource("single.swf", {Mp3("a.mp3")});
    Open();

    // Neither selected source has an MP3 on disk, so this add reports that there is nothing to
    // add.
    Select(sourceList(), {0, 1});
    dialog->addMp3();
    dialog->addAllMp3();
    Select(sourceList(), {2});
    dialog->addMp3();

    // Only one message was shown in all, for the first add; both later adds found a file.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, qt::FromUtf8(texts::kNoMp3ToAdd));
    EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Information);
    EXPECT_EQ(dialogs.messages[0].buttons, MessageButtons::Ok);
    // The "Add All" found the single file; one row is nothing to merge.
    EXPECT_EQ(mp3List().rowCount(), 2);
    dialog->removeAll();
    // Source 2 is still selected, so Add lists its one file again, and one row keeps Merge
    // disabled.
    dialog->addMp3();
    EXPECT_EQ(mp3List().rowCount(), 1);
    EXPECT_FALSE(Enabled(Button::Merge));
    EXPECT_TRUE(Enabled(Button::RemoveAll));
}

TEST_F(MergeMp3DialogTest, RemoveDeletesTheSelectedRowsAndRenumbers)
{
    const SourceFile& movie =
        AddSource("movie.swf", {Mp3("a.mp3"), Mp3("b.mp3"), Mp3("c.mp3"), Mp3("d.mp3")});
    Open();
    dialog->addAllMp3();

    // Remove with no rows selected leaves all four in place.
    dialog->remove(); // nothing selected
    EXPECT_EQ(mp3List().rowCount(), 4);

    Select(mp3List(), {1, 3});
    dialog->remove();
    // Rows 1 and 3 go; the remaining outputs keep their order and are numbered 1 and 2.
    EXPECT_EQ(Mp3Records(), (std::vector{&movie.outputs[0], &movie.outputs[2]}));
    EXPECT_EQ(Column(mp3List(), kMergeMp3Number), Numbers(2));
    EXPECT_TRUE(Enabled(Button::Merge));
    // Removing leaves no selection, so the row commands turn off, while Merge stays on with two
    // rows.
    EXPECT_FALSE(Enabled(Button::Remove));
    EXPECT_FALSE(Enabled(Button::PlayMp3));
    EXPECT_TRUE(Enabled(Button::RemoveAll));

    Select(mp3List(), {0});
    dialog->remove();
    EXPECT_EQ(Mp3Records(), (std::vector{&movie.outputs[2]}));
    EXPECT_EQ(Column(mp3List(), kMergeMp3Number), Numbers(1));
    EXPECT_FALSE(Enabled(Button::Merge));

    Select(mp3List(), {0});
    dialog->removeAll();
    EXPECT_EQ(mp3List().rowCount(), 0);
    for (const Button which : {Button::Merge, Button::PlayMp3, Button::Up, Button::Down,
             Button::RemoveAll, Button::Remove}) {
        EXPECT_FALSE(Enabled(which));
    }
    EXPECT_TRUE(Enabled(Button::AddAllMp3));
}

TEST_F(MergeMp3DialogTest, UpAndDownMoveTheSelectedRowsWithTheirSelection)
{
    struct Case {
        bool up;
        std::vector<int> selected;
        std::vector<int> order; // original rows, top to bottom, afterwards
        std::vector<int> selectedAfter;
    };
    // Each case lists the selection, the resulting order of the original rows and the selected
    // rows afterwards. Up on {1, 3} swaps each selected row with the row above: 0,1,2,3 becomes
    // 1,0,3,2 with rows 0 and 2 selected. A selection already at the edge does not move.
    const Case cases[] = {
        {true, {0, 1}, {0, 1, 2, 3}, {0, 1}},
        {true, {1, 2}, {1, 2, 0, 3}, {0, 1}},
        {true, {1, 3}, {1, 0, 3, 2}, {0, 2}},
        {true, {}, {0, 1, 2, 3}, {}},
        {false, {2, 3}, {0, 1, 2, 3}, {2, 3}},
        {false, {1, 2}, {0, 3, 1, 2}, {2, 3}},
        {false, {0, 2}, {1, 0, 3, 2}, {1, 3}},
        {false, {}, {0, 1, 2, 3}, {}},
    };
    const SourceFile& movie =
        AddSource("movie.swf", {Mp3("a.mp3"), Mp3("b.mp3"), Mp3("c.mp3"), Mp3("d.mp3")});
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
            << (c.up ? "up" : "down") << " from " << testing::PrintToString(c.selected));
        // Resets the list to the original four rows in order, so the cases do not depend on one
        // another.
        dialog->removeAll();
        dialog->addAllMp3();
        Select(mp3List(), c.selected);
        if (c.up)
            dialog->moveUp();
        else
            dialog->moveDown();

        std::vector<const ExtractedSound*> records;
        std::vector<std::string> paths;
        for (const int row : c.order) {
            records.push_back(&movie.outputs[static_cast<std::size_t>(row)]);
            paths.push_back(movie.outputs[static_cast<std::size_t>(row)].path);
        }
        EXPECT_EQ(Mp3Records(), records);
        // The path column moves with the records, so the row texts and the ids stay matched.
        EXPECT_EQ(Mp3Paths(), paths);
        EXPECT_EQ(Column(mp3List(), kMergeMp3Number), Numbers(4));
        EXPECT_EQ(mp3List().selectedRows(), c.selectedAfter);
    }
}

TEST_F(MergeMp3DialogTest, PlayOpensTheFirstSelectedFile)
{
    AddSource("movie.swf", {Mp3("a.mp3"), Mp3("b.mp3"), Mp3("c.mp3")});
    const SourceFile& video = AddSource("video.flv", {});
    Open();
    dialog->addAllMp3();

    // With nothing selected, neither play opens anything.
    dialog->playMp3();
    dialog->playSource();
    EXPECT_TRUE(shell.opened.isEmpty());

    Select(mp3List(), {1, 2});
    dialog->playMp3();
    // Only the first selected row, row 1, is opened.
    EXPECT_EQ(shell.opened, QStringList{mp3List().textAt(1, kMergeMp3Path)});

    // A movie no program takes is opened in the browser.
    shell.opened.clear();
    Select(sourceList(), {1});
    // This first play succeeds in the fake shell, and the result is changed only after it.
    dialog->playSource();
    shell.openResult = qt::kShellNoAssociation;
    dialog->playSource();
    const QString path = qt::FromPath(video.path);
    // The second play still tries the shell first, then falls back to the browser after the shell
    // reports no association, so the path is opened twice and browsed once.
    EXPECT_EQ(shell.opened, (QStringList{path, path}));
    EXPECT_EQ(shell.browsed, QStringList{path});
}

TEST_F(MergeMp3DialogTest, DoubleClickPlaysTheRow)
{
    const SourceFile& movie = AddSource("movie.swf", {Mp3("a.mp3"), Mp3("b.mp3")});
    Open();
    dialog->addAllMp3();
    Show();

    // Double-clicks the last row of each list: b.mp3 in the MP3 list and movie itself in the
    // source list, which has one row.
    for (SortableListView* list : {&mp3List(), &sourceList()}) {
        const int row = list->rowCount() - 1;
        const QPoint where = list->visualItemRect(list->topLevelItem(row)).center();
        // A double click is the second press of two on the same row.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, where);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, where);
    }
    EXPECT_EQ(
        shell.opened, (QStringList{qt::FromPath(movie.outputs[1].path), qt::FromPath(movie.path)}));
}

TEST_F(MergeMp3DialogTest, EnterMergesNothingAndEscapeCloses)
{
    AddSource("movie.swf", {Mp3("a.mp3"), Mp3("b.mp3")});
    Open();
    dialog->addAllMp3();
    Show();
    dialogs.saveAs = qt::FromPath(folder / "joined.mp3");

    mp3List().setFocus();
    // Return and Enter in either list start no merge, even with two rows and an output name ready,
    // because no button is default.
    QTest::keyClick(&mp3List(), Qt::Key_Return);
    QTest::keyClick(&sourceList(), Qt::Key_Enter);
    EXPECT_TRUE(dialogs.saveRequests.empty());
    EXPECT_TRUE(dialog->isVisible());

    // Escape closes the dialog as rejected.
    QTest::keyClick(&mp3List(), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);

    Show();
    dialog->button(Button::Close).click();
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(MergeMp3DialogTest, SortingRenumbersTheFocusedList)
{
    AddSource("beta.swf", {Mp3("y.mp3")});
    AddSource("alpha.swf", {Mp3("x.mp3"), Mp3("z.mp3")});
    Open();
    Show();

    sourceList().setFocus();
    ASSERT_TRUE(sourceList().hasFocus());
    // Sorting the source list renumbers its rows in their new order.
    sourceList().sortByColumn(kMergeSourceFile);
    EXPECT_EQ(Column(sourceList(), kMergeSourceFile),
        (std::vector<std::string>{"alpha.swf", "beta.swf"}));
    EXPECT_EQ(Column(sourceList(), kMergeSourceNumber), Numbers(2));

    // "Add All" follows the list as shown.
    dialog->addAllMp3();
    EXPECT_EQ(
        Column(mp3List(), kMergeMp3File), (std::vector<std::string>{"x.mp3", "z.mp3", "y.mp3"}));
    ASSERT_TRUE(mp3List().hasFocus());
    // The second sort on the same column reverses the order, giving descending names.
    mp3List().sortByColumn(kMergeMp3File);
    mp3List().sortByColumn(kMergeMp3File);
    EXPECT_EQ(
        Column(mp3List(), kMergeMp3File), (std::vector<std::string>{"z.mp3", "y.mp3", "x.mp3"}));
    EXPECT_EQ(Column(mp3List(), kMergeMp3Number), Numbers(3));
    // Only the sorted MP3 list is renumbered; the source list keeps its numbers.
    EXPECT_EQ(Column(sourceList(), kMergeSourceNumber), Numbers(2));
}

TEST_F(MergeMp3DialogTest, MergeJoinsTheFilesInRowOrderAndOffersToPlay)
{
    const ExtractedSound first = Mp3("first.mp3", 1000);
    const ExtractedSound second = Mp3("second.mp3", 2000);
    AddSource("movie.swf", {first});
    AddSource("video.flv", {second});
    Open();
    dialog->addAllMp3();
    Select(mp3List(), {1});
    // Moving row 1 up puts second.mp3 first, so the output must start with its 2000 bytes,
    // followed by first.mp3's 1000.
    dialog->moveUp();

    const std::string output = folder / "joined.mp3";
    dialogs.saveAs = qt::FromPath(output);
    dialogs.answers = {MessageAnswer::Yes};
    dialog->merge();

    std::vector<std::uint8_t> expected = ReadWholeFile(second.path);
    const std::vector<std::uint8_t> tail = ReadWholeFile(first.path);
    expected.insert(expected.end(), tail.begin(), tail.end());
    ASSERT_EQ(expected.size(), 3000u);
    EXPECT_EQ(ReadWholeFile(output), expected);

    ASSERT_EQ(dialogs.saveRequests.size(), 1u);
    const FakeDialogs::SaveRequest& request = dialogs.saveRequests[0];
    // A new name beside the first file, never the name of an input.
    EXPECT_EQ(request.initialPath, qt::FromPath(folder / "second_merged.mp3"));
    ASSERT_EQ(request.filters.size(), 1);
    EXPECT_EQ(request.filters[0].name.toStdString(), "MP3 File (*.mp3)");
    EXPECT_EQ(request.filters[0].patterns.toStdString(), "*.mp3");
    EXPECT_EQ(request.defaultSuffix.toStdString(), "mp3");

    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(
        dialogs.messages[0].text.toStdString(), texts::MergeSucceededPlayQuestion(2, "joined.mp3"));
    EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Information);
    EXPECT_EQ(dialogs.messages[0].buttons, MessageButtons::YesNo);
    // The scripted Yes to the question plays the joined file.
    EXPECT_EQ(shell.opened, QStringList{qt::FromPath(output)});

    // Answered "No", nothing is played.
    dialogs.saveAs = qt::FromPath(folder / "again.mp3");
    // No answer is scripted for this merge. It still writes the full 3000 bytes, and nothing more
    // is opened.
    dialog->merge();
    EXPECT_EQ(ReadWholeFile(folder / "again.mp3").size(), 3000u);
    EXPECT_EQ(shell.opened.size(), 1);
}

TEST_F(MergeMp3DialogTest, MergeNeedsTwoRowsAndAnOutput)
{
    AddSource("movie.swf", {Mp3("a.mp3"), Mp3("b.mp3")});
    Open();
    Select(sourceList(), {0});
    dialog->addMp3();
    Select(mp3List(), {1});
    // Removing row 1 leaves one row, too few to merge, so merge asks for no output name.
    dialog->remove();
    const std::vector<std::string> files = folder.List();

    dialogs.saveAs = qt::FromPath(folder / "joined.mp3");
    dialog->merge();
    EXPECT_TRUE(dialogs.saveRequests.empty());

    // With two rows, merge asks for a name. saveAs was reset, so no name comes back; the merge
    // then stops with no message and writes no file.
    dialog->addMp3();
    dialogs.saveAs.reset();
    dialog->merge();
    EXPECT_EQ(dialogs.saveRequests.size(), 1u);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(folder.List(), files);
}

TEST_F(MergeMp3DialogTest, MergeStopsAtTheFirstMissingFile)
{
    const SourceFile& movie = AddSource("movie.swf", {Mp3("a.mp3"), Mp3("b.mp3"), Mp3("c.mp3")});
    Open();
    dialog->addAllMp3();
    // Rows 1 and 2 are deleted from disk, leaving only a.mp3.
    std::filesystem::remove(movie.outputs[1].path);
    std::filesystem::remove(movie.outputs[2].path);
    dialogs.saveAs = qt::FromPath(folder / "joined.mp3");
    dialog->merge();

    ASSERT_EQ(dialogs.messages.size(), 1u);
    // Only the first missing file, in row order, is named. The check comes before the output name
    // is asked for.
    EXPECT_EQ(dialogs.messages[0].text.toStdString(),
        "File '" + movie.outputs[1].path + "' don't exist.");
    EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Exclamation);
    EXPECT_TRUE(dialogs.saveRequests.empty());
    EXPECT_EQ(folder.List(), std::vector<std::string>{"a.mp3"});
}

TEST_F(MergeMp3DialogTest, MergeOfDifferentRatesGoesOnOnlyWhenConfirmed)
{
    struct Case {
        MessageAnswer answer;
        std::size_t saveRequests;
        int helpShown;
    };
    // No stops the merge, Help calls the help callback and stops as well, and only Yes goes on to
    // ask for an output name. In no case is any file written.
    const Case cases[] = {
        {MessageAnswer::No, 0, 0},
        {MessageAnswer::Help, 0, 1},
        {MessageAnswer::Yes, 1, 0},
    };
    // Rates 44100 and 22050 differ, so every merge first asks whether to go on.
    AddSource("movie.swf", {Mp3("a.mp3", 16, 44100), Mp3("b.mp3", 16, 22050)});
    Open();
    dialog->addAllMp3();
    const std::vector<std::string> files = folder.List();
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        dialogs.messages.clear();
        dialogs.saveRequests.clear();
        dialogs.answers = {c.answer};
        helpShown = 0;
        dialog->merge();

        ASSERT_EQ(dialogs.messages.size(), 1u);
        // The question names the file that differs from the first, as
        // many of them as of the other.
        EXPECT_EQ(dialogs.messages[0].text,
            qt::FromUtf8(
                texts::MergeParametersDifferIn({"b.mp3: 22.1 kHz (the others: 44.1 kHz)"})));
        EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Question);
        EXPECT_EQ(dialogs.messages[0].buttons, MessageButtons::YesNoHelp);
        EXPECT_EQ(dialogs.saveRequests.size(), c.saveRequests);
        EXPECT_EQ(helpShown, c.helpShown);
        EXPECT_EQ(folder.List(), files);
    }
}

TEST_F(MergeMp3DialogTest, MergeRefusesAnInputAsTheOutput)
{
    const SourceFile& movie = AddSource("movie.swf", {Mp3("a.mp3"), Mp3("b.mp3")});
    Open();
    dialog->addAllMp3();
    const std::string input = movie.outputs[1].path;
    const std::vector<std::uint8_t> bytes = ReadWholeFile(input);
    const std::string link = folder / "link.mp3";
    // The link leads to an input, so the refusal must also cover a path that reaches an input
    // through a symbolic link.
    std::filesystem::create_symlink(input, link);

    for (const std::string& output : {input, link}) {
        SCOPED_TRACE(output);
        dialogs.messages.clear();
        dialogs.saveAs = qt::FromPath(output);
        dialog->merge();
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text.toStdString(),
            texts::MergeOutputIsInput(std::filesystem::path(output).filename().string()));
        EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Exclamation);
        // The input keeps its bytes, so it was not overwritten.
        EXPECT_EQ(ReadWholeFile(input), bytes);
    }
    EXPECT_TRUE(shell.opened.isEmpty());
}

TEST_F(MergeMp3DialogTest, MergeFailureIsReported)
{
    AddSource("movie.swf", {Mp3("a.mp3"), Mp3("b.mp3")});
    Open();
    dialog->addAllMp3();
    const std::vector<std::string> files = folder.List();
    // Writing into a folder that does not exist fails. The failure is reported, no file is left
    // behind, and nothing is played.
    dialogs.saveAs = qt::FromPath(folder / "no-such-folder/joined.mp3");
    dialog->merge();

    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, qt::FromUtf8(texts::kMergeFailed));
    EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Exclamation);
    EXPECT_EQ(folder.List(), files);
    EXPECT_TRUE(shell.opened.isEmpty());
}

} // namespace
} // namespace wavelory::test
