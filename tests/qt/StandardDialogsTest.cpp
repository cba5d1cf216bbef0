/*
 * Tests the save-file helpers: FilterSuffix, which names the suffix of a filter with a single
 * pattern, and chooseSaveFile, worked through the toolkit's own dialog. A timer with a zero
 * interval keeps ticking while the modal dialog runs. The first tick that finds the dialog picks a
 * type with key presses, types a bare name and accepts. The test then checks which extension the
 * returned path gained.
 */
#include "app/qt/StandardDialogs.h"

#include "app/qt/QtText.h"
#include "tests/support/TempFolder.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace wavelory::qt {
namespace {

// A filter with several patterns, or one matching any name, gives an empty suffix; a compound
// pattern keeps both parts.
TEST(StandardDialogsTest, AFilterOfOnePatternNamesItsSuffix)
{
    const struct {
        const char* patterns;
        const char* suffix;
    } cases[] = {
        {"*.flac", "flac"},
        {"*.tar.gz", "tar.gz"},
        {"*", ""},
        {"*.*", ""},
        {"*.swf;*.flv", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FilterSuffix({QStringLiteral("Files"), QLatin1String(c.patterns)}), c.suffix)
            << c.patterns;
}

// The toolkit's own chooser, worked as the user does: the type picked from
// the list, then a name typed without an extension.
TEST(StandardDialogsTest, ANameWithoutExtensionTakesThatOfTheTypeChosen)
{
    const test::TempFolder folder;
    const QList<FileFilter> filters = {
        {QStringLiteral("FLAC files (*.flac)"), QStringLiteral("*.flac")},
        {QStringLiteral("WAV files (*.wav)"), QStringLiteral("*.wav")},
        {QStringLiteral("All files (*)"), QStringLiteral("*")},
    };
    const struct {
        int stepsDown; // in the list of types
        const char* saved;
    } cases[] = {{0, "copy.flac"}, {1, "copy.wav"}, {2, "copy"}, {1, "copy.wav"}};
    // Steps count from FLAC, the first type. The last case repeats WAV after "All files", so a
    // pick made in an earlier dialog must not carry over.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        bool found = false;
        QTimer watcher;
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            // Ticks come before the modal loop shows the dialog; found stops later ticks from
            // working it twice.
            if (!dialog || found)
                return;
            found = true;
            auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            // Rejecting the dialog ends the modal loop, so a missing widget fails the test instead
            // of hanging it.
            if (!types || !name) {
                ADD_FAILURE() << "no list of types or no name field";
                dialog->reject();
                return;
            }
            for (int step = 0; step < c.stepsDown; ++step)
                QTest::keyClick(types, Qt::Key_Down);
            name->setText(QStringLiteral("copy"));
            static_cast<QDialog*>(dialog)->accept(); // QFileDialog::accept, as OK does
        });
        watcher.start(0);
        StandardDialogs dialogs;
        const std::optional<QString> chosen = dialogs.chooseSaveFile(
            nullptr, FromPath(folder / "made.flac"), filters, QStringLiteral("flac"));
        EXPECT_TRUE(found);
        // For example, one step down gives folder / "copy.wav", while "All files" leaves the name
        // bare.
        EXPECT_EQ(chosen.value_or(QString()).toStdString(), folder / c.saved);
    }
}

} // namespace
} // namespace wavelory::qt
