#include "app/qt/DesktopShell.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace wavelory::qt {

namespace {

// A file manager that does not answer within this time is taken as absent,
// so that the window never hangs on it.
constexpr int kFileManagerTimeoutMs = 3000;

// An address with a scheme is taken as it is; anything else names a file.
// A drive letter ("C:") is not a scheme.
QUrl ToUrl(const QString& pathOrUrl)
{
    const QUrl url(pathOrUrl);
    if (url.isValid() && url.scheme().size() > 1 && !QDir::isAbsolutePath(pathOrUrl))
        return url;
    return QUrl::fromLocalFile(QFileInfo(pathOrUrl).absoluteFilePath());
}

int OpenWithDesktop(const QUrl& url)
{
    return QDesktopServices::openUrl(url) ? kShellSuccess : kShellNoAssociation;
}

// The user's browser command from BROWSER: "%s" marks where the address
// goes, or else it comes last. The command is split before the address is
// put in, so that no character of the address can change the arguments.
bool OpenWithBrowserCommand(const QUrl& url)
{
    const QString command = qEnvironmentVariable("BROWSER").trimmed();
    if (command.isEmpty())
        return false;
    QStringList arguments = QProcess::splitCommand(command);
    if (arguments.isEmpty())
        return false;
    const QString address = url.toString(QUrl::FullyEncoded);
    bool placed = false;
    for (QString& argument : arguments) {
        if (argument.contains(QLatin1String("%s"))) {
            argument.replace(QLatin1String("%s"), address);
            placed = true;
        }
    }
    if (!placed)
        arguments.append(address);
    const QString program = arguments.takeFirst();
    return QProcess::startDetached(program, arguments);
}

} // namespace

int DesktopShell::openWithAssociatedProgram(const QString& pathOrUrl)
{
    return OpenWithDesktop(ToUrl(pathOrUrl));
}

int DesktopShell::openUrl(const QString& url)
{
    const QUrl address = ToUrl(url);
    const int result = OpenWithDesktop(address);
    if (ShellSucceeded(result) || OpenWithBrowserCommand(address))
        return kShellSuccess;
    return result;
}

int DesktopShell::openInBrowser(const QString& path)
{
    const QUrl url = ToUrl(path);
    if (!qEnvironmentVariableIsEmpty("BROWSER"))
        return OpenWithBrowserCommand(url) ? kShellSuccess : kShellNoAssociation;
    // Without a browser command the desktop's choice for the file is the
    // only portable way left.
    return OpenWithDesktop(url);
}

int DesktopShell::showInExplorer(const QString& path)
{
    const QFileInfo file(path);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        QDBusMessage call =
            QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                QStringLiteral("/org/freedesktop/FileManager1"),
                QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
        call << QStringList{QUrl::fromLocalFile(file.absoluteFilePath()).toString()} << QString();
        const QDBusMessage reply = bus.call(call, QDBus::Block, kFileManagerTimeoutMs);
        if (reply.type() == QDBusMessage::ReplyMessage)
            return kShellSuccess;
    }
    return OpenWithDesktop(QUrl::fromLocalFile(file.absolutePath()));
}

bool DesktopShell::moveToTrash(const QString& path)
{
    return QFile::moveToTrash(path);
}

} // namespace wavelory::qt
