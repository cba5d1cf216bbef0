/*
 * Tests of the Options dialog and of how the main window uses what the dialog stores. A
 * zero-interval timer finds the dialog as the active modal widget and works it while the Options
 * action is still being triggered. Each test starts and ends with default options stored through
 * qt::settings. Each builds the window over a fake shell and fake dialogs, and adds sources by
 * writing movie bytes into a temporary folder. Conversions are observed through the files they
 * leave, the paths the shell was asked to show, or a converter hook that records each request's
 * output choice before running the real conversion.
 */
#include "app/Texts.h"
#include "app/qt/ConversionProgressDialog.h"
#include "app/qt/MainWindow.h"
#include "app/qt/OptionsDialog.h"
#include "app/qt/QtText.h"
#include "app/qt/Settings.h"
#include "app/qt/SortableListView.h"
#include "core/common/FileSystem.h"
#include "tests/app/SourceFixtures.h"
#include "tests/qt/FakeDesktop.h"
#include "tests/support/AudioFixtures.h"
#include "tests/support/FlacFiles.h"
#include "tests/support/TempFolder.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace wavelory {
namespace {

using qt::Command;
using qt::FromPath;
using qt::MainWindow;

// The Options dialog's fields, found by their names.
struct OptionsFields {
    // Each lookup yields null when the dialog has no child of that type under that object name;
    // complete() reports whether all of them were found.
    explicit OptionsFields(QDialog& dialog)
        : nextToSource(dialog.findChild<QRadioButton*>(QStringLiteral("nextToSourceButton")))
        , oneFolder(dialog.findChild<QRadioButton*>(QStringLiteral("oneFolderButton")))
        , folder(dialog.findChild<QLineEdit*>(QStringLiteral("outputFolderEdit")))
        , browse(dialog.findChild<QPushButton*>(QStringLiteral("browseButton")))
        , numbers(dialog.findChild<QRadioButton*>(QStringLiteral("numbersButton")))
        , symbols(dialog.findChild<QRadioButton*>(QStringLiteral("symbolsButton")))
        , bitrate(dialog.findChild<QComboBox*>(QStringLiteral("mp3BitrateBox")))
        , showFolder(dialog.findChild<QCheckBox*>(QStringLiteral("showOutputFolderBox")))
        , buttons(dialog.findChild<QDialogButtonBox*>(QStringLiteral("dialogButtons")))
    {
    }
    // True only when all nine lookups succeeded; ok() and cancel() dereference buttons, so they
    // may be called only after this holds.
    bool complete() const
    {
        return nextToSource && oneFolder && folder && browse && numbers && symbols && bitrate &&
            showFolder && buttons;
    }
    // Dereferences the box's standard button, so the box must hold an OK button, and Cancel for
    // the next line.
    QPushButton& ok() const { return *buttons->button(QDialogButtonBox::Ok); }
    QPushButton& cancel() const { return *buttons->button(QDialogButtonBox::Cancel); }

    // Each pointer is owned by the dialog and is valid only while that dialog lives.
    QRadioButton* nextToSource;
    QRadioButton* oneFolder;
    QLineEdit* folder;
    QPushButton* browse;
    QRadioButton* numbers;
    QRadioButton* symbols;
    QComboBox* bitrate;
    QCheckBox* showFolder;
    QDialogButtonBox* buttons;
};

// Opens Options from the help menu and lets `act` work the dialog; a dialog
// that `act` leaves open is cancelled. False when no dialog came up.
bool WorkOptions(MainWindow& window, const std::function<void(const OptionsFields&)>& act)
{
    // Set by the first Options dialog seen, so later timeouts leave it alone and the caller learns
    // whether one came up.
    bool found = false;
    // Lives in this stack frame, so it stops firing once the function returns.
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        // Only an OptionsDialog counts; any other modal widget, or none, makes this tick do
        // nothing.
        auto* dialog = qobject_cast<qt::OptionsDialog*>(QApplication::activeModalWidget());
        if (!dialog || found)
            return;
        found = true;
        const OptionsFields fields(*dialog);
        // A missing field fails the test but still lets the dialog be rejected below, instead of
        // act dereferencing null.
        EXPECT_TRUE(fields.complete());
        if (fields.complete())
            act(fields);
        // After act clicks OK or Cancel the dialog is already hidden; otherwise reject closes it
        // so the trigger can return.
        if (dialog->isVisible())
            dialog->reject();
    });
    // An interval of 0 fires whenever the event loop is idle, which includes the loop the dialog
    // runs while it is up.
    watcher.start(0);
    // Brings the menu actions' enabled states up to date before the Options action is triggered.
    window.updateMenuStates();
    window.menuAction(Command::Options).trigger();
    // Read after trigger returns, by then the dialog has been worked and closed.
    return found;
}

// A movie of two PCM sounds, the first exported as "Jump".
test::Bytes NamedSoundsSwf()
{
    // Two sounds with the same format and 1000 samples each, but only sound 1 gets an export name,
    // so naming by symbols has one named and one unnamed sound to handle.
    test::SwfTimeline tags;
    tags.Tag(9, {0xFF, 0xFF, 0xFF});
    tags.DefineSound(1, {3, 2, true, false}, 1000, test::PcmSamples(1000))
        .DefineSound(2, {3, 2, true, false}, 1000, test::PcmSamples(1000))
        .SymbolNames(test::kTagExportAssets, {{1, "Jump"}})
        .ShowFrame()
        .End();
    return test::BuildSwf(tags);
}

// Real MP3 frames of a mono tone at 22050 Hz, as LAME writes them.
test::Bytes Mp3Frames()
{
    // The MP3 is written in a scratch folder that is removed when scratch goes out of scope, after
    // its bytes have been read.
    const test::TempFolder scratch;
    const std::string path = scratch / "tone.mp3";
    // An empty result, not a failed assertion, reports that the encoder could not write the file;
    // the caller asserts on it.
    if (!test::WriteMp3(path, test::Sines(11025, 1, 22050, {440}), 1, 22050, 32))
        return {};
    return test::ReadWholeFile(path);
}

// A movie of two event sounds: one MP3 made of `frames`, then one PCM.
test::Bytes Mp3AndPcmSwf(const test::Bytes& frames)
{
    // A zero seek field, then the frames.
    test::Bytes data(2 + frames.size(), 0);
    // The frames start at offset 2, after the two zero bytes of the seek field.
    std::copy(frames.begin(), frames.end(), data.begin() + 2);
    test::SwfTimeline tags;
    tags.Tag(9, {0xFF, 0xFF, 0xFF});
    // Defined before the PCM sound, so it becomes the source's first output (song_001), the one
    // whose MP3 copy is compared with frames.
    tags.DefineSound(1, {2, 2, true, false}, 11025, data)
        .DefineSound(2, {3, 2, true, false}, 1000, test::PcmSamples(1000))
        .ShowFrame()
        .End();
    return test::BuildSwf(tags);
}

// The window over fake dialogs and a fake shell, made after the options are
// back to their defaults, which they are again afterwards for every other
// test of the process.
class WindowOptionsTest : public testing::Test {
protected:
    // Options are reset before the window is built, so the window starts from defaults.
    void SetUp() override
    {
        qt::settings::SetOptions({});
        window = std::make_unique<MainWindow>(shell, dialogs);
        window->show();
    }
    // The window is destroyed before the defaults are restored, so the next test, and any other in
    // the process, finds the same stored options.
    void TearDown() override
    {
        window.reset();
        qt::settings::SetOptions({});
    }

    // Writes the bytes under the temp folder and hands the path to the window as if given at
    // startup; a name with a subfolder needs that folder created first.
    std::string Add(MainWindow& into, const std::string& name, const test::Bytes& bytes)
    {
        const std::string path = folder.WriteFile(name, bytes);
        into.addStartupPaths({FromPath(path)});
        return path;
    }

    test::TempFolder folder;
    test::FakeShell shell;
    test::FakeDialogs dialogs;
    // Declared last, so it is destroyed before the shell and dialogs it was built over even if
    // TearDown never ran.
    std::unique_ptr<MainWindow> window;
};

TEST_F(WindowOptionsTest, TheDialogShowsWhatIsStoredAndOnlyOkStoresWhatItShows)
{
    // Differs from the defaults in every field, so each check below can tell stored values from
    // default ones.
    const WindowOptions stored = {.place = OutputPlace::OneFolder,
        .outputFolder = "/stored/place",
        .naming = OutputNaming::Symbols,
        .showOutputFolder = false,
        .mp3Kbps = 192};
    qt::settings::SetOptions(stored);

    // Every field changed, then Cancel.
    ASSERT_TRUE(WorkOptions(*window, [](const OptionsFields& fields) {
        EXPECT_TRUE(fields.oneFolder->isChecked());
        EXPECT_EQ(fields.folder->text(), "/stored/place");
        EXPECT_TRUE(fields.symbols->isChecked());
        EXPECT_FALSE(fields.showFolder->isChecked());
        EXPECT_EQ(fields.bitrate->currentText(), "192 kbit/s");
        // Next-to-source disables the folder edit, checked below; all these changes are then
        // dropped by Cancel.
        fields.nextToSource->click();
        fields.numbers->click();
        fields.showFolder->click();
        fields.bitrate->setCurrentIndex(0);
        EXPECT_FALSE(fields.folder->isEnabled());
        fields.cancel().click();
    }));
    // Cancel left the stored options exactly as they were.
    EXPECT_EQ(qt::settings::Options(), stored);

    // A folder from the folder picker, then OK; OK takes no folder it could
    // not find again.
    dialogs.folder = QStringLiteral("/chosen/folder");
    // The dialog reopens showing the stored one-folder place, so Cancel stored nothing.
    ASSERT_TRUE(WorkOptions(*window, [](const OptionsFields& fields) {
        EXPECT_TRUE(fields.oneFolder->isChecked());
        fields.numbers->click();
        // Empty and relative folders both disable OK; an absolute one is restored before Browse.
        fields.folder->setText(QString());
        EXPECT_FALSE(fields.ok().isEnabled());
        fields.folder->setText(QStringLiteral("relative/folder"));
        EXPECT_FALSE(fields.ok().isEnabled());
        fields.folder->setText(QStringLiteral("/stored/place"));
        // The fake picker is opened at the edit's current text and answers with dialogs.folder.
        fields.browse->click();
        EXPECT_EQ(fields.folder->text(), "/chosen/folder");
        fields.bitrate->setCurrentIndex(fields.bitrate->findText(QStringLiteral("32 kbit/s")));
        fields.ok().click();
    }));
    // The picker started from the folder the edit held when Browse was clicked.
    EXPECT_EQ(dialogs.folderInitial, "/stored/place");
    // Symbols gave way to Numbers and the picked folder and 32 kbit/s were kept, while
    // showOutputFolder stays false because this pass left it alone.
    EXPECT_EQ(qt::settings::Options(),
        (WindowOptions{.place = OutputPlace::OneFolder,
            .outputFolder = "/chosen/folder",
            .naming = OutputNaming::Numbers,
            .showOutputFolder = false,
            .mp3Kbps = 32}));
}

// The table's choice first, then every bitrate the command line takes.
TEST_F(WindowOptionsTest, TheBitrateIsTheTablesUnlessAStandardOneIsStored)
{
    // With default options the combo box sits at index 0, the automatic choice.
    ASSERT_TRUE(WorkOptions(*window, [](const OptionsFields& fields) {
        QStringList items;
        for (int i = 0; i < fields.bitrate->count(); ++i)
            items << fields.bitrate->itemText(i);
        EXPECT_EQ(items,
            QStringList({"Automatic (by source rate)", "8 kbit/s", "16 kbit/s", "24 kbit/s",
                "32 kbit/s", "40 kbit/s", "48 kbit/s", "56 kbit/s", "64 kbit/s", "80 kbit/s",
                "96 kbit/s", "112 kbit/s", "128 kbit/s", "144 kbit/s", "160 kbit/s", "192 kbit/s",
                "224 kbit/s", "256 kbit/s", "320 kbit/s"}));
        EXPECT_EQ(fields.bitrate->currentIndex(), 0);
        // The label is looked up beside the combo box; being its buddy, the label's &b mnemonic
        // moves focus to the bitrate.
        auto* label =
            fields.bitrate->parentWidget()->findChild<QLabel*>(QStringLiteral("mp3BitrateLabel"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), "MP3 &bitrate:");
        EXPECT_EQ(label->buddy(), fields.bitrate);
    }));

    // What a hand-edited or older settings file may hold.
    const struct {
        // Raw value as a settings file could hold it, and the kbit/s that Options() must read back
        // from it.
        QVariant stored;
        int kbps;
    } cases[] = {{320, 320}, {8, 8}, {0, 0}, {100, 0}, {-128, 0}, {QStringLiteral("fast"), 0},
        {QStringLiteral("64"), 64}};
    // Only rates the list offers survive: 100 and -128 are not listed and become 0, the automatic
    // choice, as does a non-number, while the string "64" converts to 64.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        {
            // Writes straight to the store that qt::settings reads, in its own scope so the
            // QSettings object is destroyed, flushing the write, before Options() reads.
            QSettings store(
                QSettings::UserScope, QStringLiteral("Wavelory"), QStringLiteral("Wavelory"));
            store.setValue(QStringLiteral("Options/Mp3Bitrate"), c.stored);
        }
        EXPECT_EQ(qt::settings::Options().mp3Kbps, c.kbps);
    }
}

// The command buttons, the source menu's items and the keys all convert
// through the batch: each MP3 conversion they start is at the bitrate of
// Options, and only those.
TEST_F(WindowOptionsTest, MP3ConversionsFromTheWindowUseTheChosenBitrate)
{
    // One PCM source, so each command below makes exactly one request.
    Add(*window, "a.swf", test::PcmSwf(1));
    std::vector<OutputChoice> choices;
    // Records each request's output choice, then runs the real conversion so the window gets
    // normal results.
    window->batchConverter().setConverter(
        [&](const ConversionRequest& request, ProgressSink& progress) {
            choices.push_back(request.output);
            return ConvertSource(request, progress);
        });
    ASSERT_TRUE(WorkOptions(*window, [](const OptionsFields& fields) {
        // findData selects by the item's data, the kbit/s number, rather than its text.
        fields.bitrate->setCurrentIndex(fields.bitrate->findData(224));
        fields.ok().click();
    }));
    QPushButton* convertButton = nullptr;
    // The button is found by its accessible name, not by an object name; if several matched, the
    // last would win.
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(button);
        if (face && face->text(QAccessible::Name) == QLatin1String("Convert to MP3"))
            convertButton = button;
    }
    ASSERT_NE(convertButton, nullptr);
    // One selected row enables the selected-source commands.
    window->sourceList().selectOnly(0);
    window->updateMenuStates();

    const struct {
        const char* name;
        std::function<void()> start;
        OutputChoice choice;
    } cases[] = {
        {"the Convert to MP3 button", [&] { QTest::mouseClick(convertButton, Qt::LeftButton); },
            OutputChoice::Mp3At(224)},
        {"Convert to MP3 of the selected source",
            [&] { window->menuAction(Command::ConvertSelectedToMp3).trigger(); },
            OutputChoice::Mp3At(224)},
        {"Convert All to MP3", [&] { window->menuAction(Command::ConvertAllToMp3).trigger(); },
            OutputChoice::Mp3At(224)},
        {"Convert to WAV", [&] { window->menuAction(Command::ConvertSelectedToWav).trigger(); },
            OutputChoice(OutputFormat::Wav)},
        {"Keep Original", [&] { window->menuAction(Command::KeepSelectedOriginal).trigger(); },
            OutputChoice::Original()},
    };
    // Each start must make one request: 224 kbit/s for the three MP3 commands, and no bitrate for
    // WAV or Keep Original.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        choices.clear();
        c.start();
        EXPECT_EQ(choices, std::vector<OutputChoice>({c.choice}));
    }

    // A window started later converts at the stored bitrate, until the
    // table's is chosen again.
    window.reset();
    // Built after the first window is gone, so the 224 it converts at can only come from what OK
    // stored.
    MainWindow later(shell, dialogs);
    Add(later, "b.swf", test::PcmSwf(1));
    later.batchConverter().setConverter(
        [&](const ConversionRequest& request, ProgressSink& progress) {
            choices.push_back(request.output);
            return ConvertSource(request, progress);
        });
    choices.clear();
    later.run(Command::ConvertAllToMp3);
    EXPECT_EQ(choices, std::vector<OutputChoice>({OutputChoice::Mp3At(224)}));
    ASSERT_TRUE(WorkOptions(later, [](const OptionsFields& fields) {
        EXPECT_EQ(fields.bitrate->currentText(), "224 kbit/s");
        // Index 0 restores the automatic choice, which converts as plain OutputChoice(Mp3) with no
        // bitrate.
        fields.bitrate->setCurrentIndex(0);
        fields.ok().click();
    }));
    choices.clear();
    later.run(Command::ConvertAllToMp3);
    EXPECT_EQ(choices, std::vector<OutputChoice>({OutputChoice(OutputFormat::Mp3)}));
}

TEST_F(WindowOptionsTest, OutputsGoIntoTheChosenFolderNamedByTheMoviesSymbols)
{
    // Both sources sit in their own subfolders, so outputs landing in out show the one-folder
    // place won over next-to-source.
    ASSERT_TRUE(files::CreateFolder(folder / "a"));
    ASSERT_TRUE(files::CreateFolder(folder / "b"));
    Add(*window, "a/first.swf", test::PcmSwf(1));
    Add(*window, "b/movie.swf", NamedSoundsSwf());
    // The fake picker answers with out, which does not exist yet; the conversion creates it.
    dialogs.folder = FromPath(folder / "out");
    ASSERT_TRUE(WorkOptions(*window, [](const OptionsFields& fields) {
        fields.oneFolder->click();
        fields.browse->click();
        fields.symbols->click();
        fields.ok().click();
    }));

    window->run(Command::ConvertAllToWav);

    // first.swf has a single sound and keeps the movie's name; in movie.swf the exported sound is
    // named Jump, and the unexported one falls back to the movie's name with index 002.
    EXPECT_EQ(test::FilesUnder(folder.path()),
        std::vector<std::string>(
            {"a/first.swf", "b/movie.swf", "out/Jump.wav", "out/first.wav", "out/movie_002.wav"}));
    // With default show-folder, the shell is asked once, for the first output written, not for the
    // folder.
    EXPECT_EQ(shell.shown, QStringList({FromPath(folder / "out/first.wav")}));

    // A window started later converts as the stored options say.
    window.reset();
    test::FakeShell laterShell;
    // A fresh shell keeps the first window's shown paths out of this check.
    MainWindow later(laterShell, dialogs);
    Add(later, "b/movie.swf", NamedSoundsSwf());
    // MP3 files named by symbols in out prove the new window read place, folder and naming from
    // storage.
    later.run(Command::ConvertAllToMp3);
    EXPECT_TRUE(files::Exists(folder / "out/Jump.mp3"));
    EXPECT_TRUE(files::Exists(folder / "out/movie_002.mp3"));
}

// Each case with a window of its own, started with the option stored.
TEST_F(WindowOptionsTest, TheOutputFolderIsShownWhenAskedAndNeverAfterACancel)
{
    // The fixture's window is dropped, since each case builds its own only after storing its
    // option.
    window.reset();
    const struct {
        const char* name;
        bool show;
        bool cancel;
    } cases[] = {
        {"asked", true, false},
        {"not asked", false, false},
        {"asked, cancelled after a source converted", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only showOutputFolder departs from the defaults.
        WindowOptions options;
        options.showOutputFolder = c.show;
        qt::settings::SetOptions(options);
        test::FakeShell caseShell;
        MainWindow caseWindow(caseShell, dialogs);
        caseWindow.show();
        Add(caseWindow, "1.swf", test::PcmSwf(1));
        Add(caseWindow, "2.swf", test::PcmSwf(1));
        // One worker converts the sources in order, so 1.swf finishes before 2.swf starts.
        caseWindow.batchConverter().setWorkers(1);
        QTimer presser;
        if (c.cancel) {
            // The second source waits for the cancel, pressed while it is in
            // flight, after the first has converted.
            caseWindow.batchConverter().setConverter(
                [](const ConversionRequest& request, ProgressSink& progress) {
                    // Only 2.swf is held, polling every millisecond until the progress dialog's
                    // Cancel is requested.
                    while (files::FileName(request.path) == "2.swf" && !progress.cancelRequested())
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    return ConvertSource(request, progress);
                });
            // Clicks Cancel only on a visible progress dialog whose caption names 2.swf, so the
            // first source is never cancelled.
            QObject::connect(&presser, &QTimer::timeout, [&] {
                for (QWidget* widget : QApplication::topLevelWidgets()) {
                    auto* dialog = qobject_cast<qt::ConversionProgressDialog*>(widget);
                    if (dialog && dialog->isVisible() &&
                        dialog->batchCaption().contains(QStringLiteral("2.swf")))
                        QTest::mouseClick(&dialog->cancelButton(), Qt::LeftButton);
                }
            });
            presser.start(0);
        }

        // Returns once the batch is over, cancelled or not.
        caseWindow.run(Command::ConvertAllToWav);

        EXPECT_EQ(caseWindow.sourceList().textAt(0, kSourceStatus), "1 Sound(s)");
        EXPECT_EQ(caseWindow.sourceList().textAt(1, kSourceStatus),
            c.cancel ? "Cancelled" : "1 Sound(s)");
        // After a cancel nothing is shown, even though 1.wav was written.
        EXPECT_EQ(caseShell.shown,
            c.show && !c.cancel ? QStringList({FromPath(folder / "1.wav")}) : QStringList());
    }
}

TEST_F(WindowOptionsTest, SourceMenuConvertsToFlacAndKeepsOriginals)
{
    QStringList items;
    QSet<QChar> keys;
    // Every non-separator item needs an ampersand, and the letter after it must be unique in the
    // menu.
    for (const QAction* action : window->sourceMenu().actions()) {
        if (action->isSeparator())
            continue;
        items << action->text();
        const qsizetype amp = action->text().indexOf(QLatin1Char('&'));
        ASSERT_GE(amp, 0) << action->text().toStdString();
        // Lowercased, so A and a count as the same key.
        const QChar key = action->text().at(amp + 1).toLower();
        EXPECT_FALSE(keys.contains(key)) << action->text().toStdString();
        keys.insert(key);
    }
    const qsizetype wav = items.indexOf(QStringLiteral("Co&nvert to WAV"));
    ASSERT_GE(wav, 0);
    // FLAC and Keep Original follow Convert to WAV directly.
    EXPECT_EQ(items.mid(wav + 1, 2), QStringList({"Conv&ert to FLAC", "&Keep Original"}));
    const QList<QAction*> help = window->helpMenu().actions();
    ASSERT_GE(help.size(), 2);
    // Options is the help menu's next-to-last item.
    EXPECT_EQ(help[help.size() - 2]->text(), "&Options...");
    // The window's own menu offers every file to FLAC or kept, with icons.
    for (const Command command : {Command::ConvertAllToFlac, Command::KeepAllOriginal}) {
        EXPECT_TRUE(help.contains(&window->menuAction(command)));
        EXPECT_FALSE(window->menuAction(command).icon().isNull());
    }
    EXPECT_FALSE(window->menuAction(Command::ConvertSelectedToFlac).icon().isNull());

    // Real encoder output, so the MP3 that gets copied can be compared byte for byte.
    const test::Bytes frames = Mp3Frames();
    ASSERT_FALSE(frames.empty());
    Add(*window, "song.swf", Mp3AndPcmSwf(frames));
    // With no row selected, the selected-source FLAC and Keep Original commands are disabled.
    window->sourceList().clearSelection();
    window->updateMenuStates();
    EXPECT_FALSE(window->menuAction(Command::ConvertSelectedToFlac).isEnabled());
    EXPECT_FALSE(window->menuAction(Command::KeepSelectedOriginal).isEnabled());
    window->sourceList().selectOnly(0);
    window->updateMenuStates();

    // Each conversion replaces the outputs of the one before; MP3 is copied
    // whenever it is what the output keeps.
    const struct {
        const char* name;
        Command command;
        std::vector<std::string> outputs;
        std::vector<OutputFormat> formats;
    } cases[] = {
        {"FLAC", Command::ConvertSelectedToFlac, {"song_001.flac", "song_002.flac"},
            {OutputFormat::Flac, OutputFormat::Flac}},
        {"original", Command::KeepSelectedOriginal, {"song_001.mp3", "song_002.wav"},
            {OutputFormat::Mp3, OutputFormat::Wav}},
        {"MP3 again, nothing original left over", Command::ConvertSelectedToMp3,
            {"song_001.mp3", "song_002.mp3"}, {OutputFormat::Mp3, OutputFormat::Mp3}},
        {"all to FLAC", Command::ConvertAllToFlac, {"song_001.flac", "song_002.flac"},
            {OutputFormat::Flac, OutputFormat::Flac}},
        {"all kept", Command::KeepAllOriginal, {"song_001.mp3", "song_002.wav"},
            {OutputFormat::Mp3, OutputFormat::Wav}},
    };
    // The cases run in order on the same source, each replacing the files of the one before, so
    // the folder must hold only the movie and the current two outputs.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QAction& item = window->menuAction(c.command);
        ASSERT_TRUE(item.isEnabled());
        item.trigger();
        std::vector<std::string> files = {"song.swf"};
        files.insert(files.end(), c.outputs.begin(), c.outputs.end());
        EXPECT_EQ(folder.List(), files);
        // The outputs of the only source: two sounds, the MP3 first.
        const std::vector<ExtractedSound>& outputs = window->sources().front()->outputs;
        ASSERT_EQ(outputs.size(), 2u);
        for (std::size_t i = 0; i < outputs.size(); ++i) {
            SCOPED_TRACE(outputs[i].path);
            EXPECT_EQ(outputs[i].format, c.formats[i]);
            const test::Bytes written = test::ReadWholeFile(outputs[i].path);
            // Every FLAC output, from either sound, must decode and report 22050 Hz.
            if (c.formats[i] == OutputFormat::Flac) {
                const std::optional<test::DecodedFlac> flac = test::DecodeFlac(written);
                ASSERT_TRUE(flac);
                EXPECT_EQ(flac->sampleRate, 22050u);
            }
            // Whenever the first output stays MP3, kept or converted to MP3, its bytes must equal
            // the frames, a copy rather than a new encoding.
            if (i == 0 && c.formats[i] == OutputFormat::Mp3) {
                EXPECT_EQ(written, frames);
            }
        }
        EXPECT_EQ(window->sourceList().textAt(0, kSourceStatus), "2 Sound(s)");
    }
}

} // namespace
} // namespace wavelory
