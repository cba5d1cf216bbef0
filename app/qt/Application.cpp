#include "app/qt/Application.h"

#include "app/qt/DesktopShell.h"
#include "app/qt/EventPump.h"
#include "app/qt/MainWindow.h"
#include "app/qt/Skin.h"
#include "app/qt/StandardDialogs.h"
#include "core/common/MessagePump.h"
#include "core/transcode/DecodedAudioSource.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>

namespace wavelory::qt {

int RunApplication(int argc, char** argv)
{
    QApplication application(argc, argv);
    LoadResources();
    QApplication::setOrganizationName(QStringLiteral("Wavelory"));
    QApplication::setApplicationName(QStringLiteral("Wavelory"));
    QApplication::setApplicationVersion(QStringLiteral("2.4.189"));
    QApplication::setDesktopFileName(QStringLiteral("wavelory"));
    QApplication::setStyle(new WaveloryStyle);
    QApplication::setWindowIcon(SvgIcon(QStringLiteral("wavelory")));

    if (!StartAudioLibraries()) {
        QMessageBox::critical(nullptr, QFileInfo(QString::fromLocal8Bit(argv[0])).fileName(),
            QStringLiteral("Failed to initialize the software (0x0002020)."));
        return 1;
    }
    installMessagePump(&PumpWindowEvents);

    DesktopShell shell;
    StandardDialogs dialogs;
    int status = 0;
    {
        MainWindow window(shell, dialogs);
        window.show();
        window.runFirstRunStep();
        const QStringList arguments = QApplication::arguments().mid(1);
        if (!arguments.isEmpty())
            window.addStartupPaths(arguments);
        status = application.exec();
    }
    installMessagePump(nullptr);
    StopAudioLibraries();
    return status;
}

} // namespace wavelory::qt
