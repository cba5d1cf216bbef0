/*
 * Builds the main window with Qt settings redirected into a temporary folder, runs one batch
 * conversion and saves a grab of the window to the path given, exiting 0 only when the image was
 * written.
 */
#include "app/qt/MainWindow.h"
#include "app/qt/OutputPlayer.h"
#include "app/qt/QtText.h"
#include "app/qt/Skin.h"
#include "app/qt/SortableListView.h"
#include "core/transcode/AudioLibraries.h"
#include "tests/qt/FakeDesktop.h"

#include <QApplication>
#include <QPalette>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

// Pictures of the window for the README and the metainfo: the files given
// converted to MP3, the last of them and its first output selected, the
// output's waveform drawn. Light or dark; any scale through
// QT_SCALE_FACTOR. scripts/screenshots runs it.
//
//   window_screenshots light|dark OUT.png FILE...
namespace {

// Colors for the dark variant, set over the Fusion style.
QPalette DarkPalette()
{
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x2B, 0x2B, 0x2B));
    dark.setColor(QPalette::WindowText, QColor(0xEE, 0xEE, 0xEE));
    dark.setColor(QPalette::Base, QColor(0x1E, 0x1E, 0x1E));
    dark.setColor(QPalette::AlternateBase, QColor(0x26, 0x26, 0x26));
    dark.setColor(QPalette::Text, QColor(0xEE, 0xEE, 0xEE));
    dark.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::ButtonText, QColor(0xEE, 0xEE, 0xEE));
    dark.setColor(QPalette::Highlight, QColor(0x2A, 0x82, 0xDA));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    dark.setColor(QPalette::PlaceholderText, QColor(0x90, 0x90, 0x90));
    dark.setColor(QPalette::Mid, QColor(0x50, 0x50, 0x50));
    dark.setColor(QPalette::Link, QColor(0x6C, 0xC4, 0xDD));
    return dark;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace wavelory;
    // Offscreen by default so no display is needed; a QT_QPA_PLATFORM already set wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Built before the argument check, since QApplication removes the Qt options it recognises
    // from argc and argv.
    QApplication application(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: window_screenshots light|dark OUT.png FILE...\n");
        return 2;
    }
    qt::LoadResources();
    // Exit code 1 when the audio libraries cannot start, 2 for bad usage.
    if (!StartAudioLibraries())
        return 1;
    QApplication::setStyle(QStringLiteral("Fusion"));
    if (QString::fromLocal8Bit(argv[1]) == QLatin1String("dark"))
        QApplication::setPalette(DarkPalette());
    // Must outlive every QSettings use below; the folder is deleted when main returns.
    QTemporaryDir settingsFolder;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder.path());
    // The FirstRun value is stored before the window is built.
    QSettings(QSettings::UserScope, QStringLiteral("Wavelory"), QStringLiteral("Wavelory"))
        .setValue(QStringLiteral("Options/FirstRun"), 0);

    test::FakeShell shell;
    test::FakeDialogs dialogs;
    qt::MainWindow window(shell, dialogs);
    window.resize(900, 600);
    window.show();
    QStringList files;
    for (int i = 3; i < argc; ++i)
        files << QString::fromLocal8Bit(argv[i]);
    window.addStartupPaths(files);
    window.run(qt::Command::ConvertAllToMp3);
    window.sourceList().selectOnly(window.sourceList().rowCount() - 1);
    window.outputList().selectOnly(0);
    // qWaitFor keeps processing events while it polls, so the waveform can finish; after ten
    // seconds the grab is taken anyway.
    if (!QTest::qWaitFor([&] { return !window.outputPlayer().waveformPending(); }, 10000))
        std::fprintf(stderr, "window_screenshots: the waveform took too long\n");
    // One more pass of events so the finished waveform is painted before the grab.
    QApplication::processEvents();
    const bool saved = window.grab().save(QString::fromLocal8Bit(argv[2]));
    if (!saved)
        std::fprintf(stderr, "window_screenshots: cannot write %s\n", argv[2]);
    // The libraries are stopped whether or not the save worked.
    StopAudioLibraries();
    return saved ? 0 : 1;
}
