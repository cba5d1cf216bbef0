#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace wavelory::test {

// A session bus of the test's own: a dbus-daemon started for it and stopped
// with it, so that nothing reaches the user's desktop. Without the daemon
// the bus is simply not there (available() is false).
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool available() const { return !address_.isEmpty(); }
    const QString& address() const { return address_; }
    // A connection of its own to the bus under `name`, closed with the bus.
    QDBusConnection connect(const QString& name);

private:
    QProcess daemon_;
    QString address_;
    QStringList connections_;
};

} // namespace wavelory::test
