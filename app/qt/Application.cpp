/*
 * Runs the program. --help and --version are answered before QApplication exists; after that it
 * sets the application's identity, style and icon, raises the open-file limit and starts the audio
 * libraries. It then runs the main window's event loop and stops the libraries only once the
 * window is gone.
 */
#include "app/qt/Application.h"

#include "app/Version.h"
#include "app/qt/CommandLineReply.h"
#include "app/qt/DesktopNotifier.h"
#include "app/qt/DesktopShell.h"
#include "app/qt/MainWindow.h"
#include "app/qt/QtText.h"
#include "app/qt/Skin.h"
#include "app/qt/StandardDialogs.h"
#include "core/common/OpenFileLimit.h"
#include "core/transcode/AudioLibraries.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <cstdio>

namespace wavelory::qt {

int RunApplication(int argc, char** argv)
{
    // argv + 1 skips the program's own name.
    if (const auto reply = CommandLineReply({argv + 1, argv + argc})) {
        std::fputs(reply->c_str(), stdout);
        return 0;
    }
    QApplication application(argc, argv);
    LoadResources();
    QApplication::setOrganizationName(QStringLiteral("Wavelory"));
    QApplication::setApplicationName(QStringLiteral("Wavelory"));
    QApplication::setApplicationVersion(FromUtf8(version::kFullVersion));
    QApplication::setDesktopFileName(QStringLiteral("wavelory"));
    QApplication::setStyle(new WaveloryStyle);
    QApplication::setWindowIcon(SvgIcon(QStringLiteral("wavelory")));

    RaiseOpenFileLimit();
    if (!StartAudioLibraries()) {
        // The message box is titled with the file name of the program's path; nothing else runs
        // after this failure.
        QMessageBox::critical(nullptr, QFileInfo(QString::fromLocal8Bit(argv[0])).fileName(),
            QStringLiteral("Failed to initialize the software (0x0002020)."));
        return 1;
    }

    DesktopShell shell;
    StandardDialogs dialogs;
    int status = 0;
    {
        MainWindow window(shell, dialogs);
        window.setDesktopNotifier(std::make_unique<DesktopNotifier>(QDBusConnection::sessionBus()));
        window.show();
        window.runFirstRunStep();
        QStringList arguments = QApplication::arguments().mid(1);
        // Only the first "--" is removed; any later "--" is kept as a path.
        arguments.removeOne(QStringLiteral("--"));
        if (!arguments.isEmpty())
            window.addStartupPaths(arguments);
        status = application.exec();
    }
    StopAudioLibraries();
    return status;
}

} // namespace wavelory::qt
