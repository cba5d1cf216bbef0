/*
 * Starts a private dbus-daemon, reads the address it prints, and hands out named connections to
 * it. The destructor closes those connections before it stops the daemon. The address stays empty
 * if the program is not found, or if it does not start or print an address within five seconds.
 */
#include "tests/qt/PrivateBus.h"

#include <QStandardPaths>

namespace wavelory::test {

PrivateBus::PrivateBus()
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (program.isEmpty())
        return;
    daemon_.start(program,
        {QStringLiteral("--session"), QStringLiteral("--print-address"),
            QStringLiteral("--nofork")});
    if (!daemon_.waitForStarted(5000))
        return;
    // The daemon prints its address on a line of its own once it listens.
    while (!daemon_.canReadLine()) {
        if (!daemon_.waitForReadyRead(5000))
            return;
    }
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
}

PrivateBus::~PrivateBus()
{
    for (const QString& name : connections_)
        QDBusConnection::disconnectFromBus(name);
    // A daemon that never started or has already exited needs no stopping.
    if (daemon_.state() == QProcess::NotRunning)
        return;
    daemon_.terminate();
    // If the daemon ignores the terminate request for three seconds, it is killed.
    if (!daemon_.waitForFinished(3000)) {
        daemon_.kill();
        daemon_.waitForFinished(3000);
    }
}

QDBusConnection PrivateBus::connect(const QString& name)
{
    // The name is recorded so that the destructor closes this connection before the daemon goes
    // away.
    connections_ << name;
    return QDBusConnection::connectToBus(address_, name);
}

} // namespace wavelory::test
