#pragma once

#include <QDBusConnection>
#include <QString>

namespace wavelory::qt {

// Tells the desktop about a batch while the window may be out of sight: a
// notification through the freedesktop Notifications service, and the
// progress on the task bar entry through the launcher entry signal that
// docks and task managers listen for. Both are best effort: with no bus or
// no one listening nothing happens, and nothing ever waits for an answer.
class DesktopNotifier {
public:
    // `bus` is the session bus, or a test's own; `desktopEntry` names the
    // program's task bar entry as the launcher knows it.
    explicit DesktopNotifier(QDBusConnection bus,
        QString desktopEntry = QStringLiteral("application://wavelory.desktop"));

    // A notification of `summary` and `body`, gone when the server says.
    void notify(const QString& summary, const QString& body);
    // The entry's bar at `fraction`, 0 to 1. Only a change of a percent or
    // more is sent again.
    void showProgress(double fraction);
    // The entry's bar goes; `urgent` asks for the user's attention, until
    // setUrgent(false).
    void endProgress(bool urgent);
    void setUrgent(bool urgent);

    static constexpr const char* kLauncherPath = "/com/wavelory/LauncherEntry";

private:
    void updateLauncher(const QVariantMap& properties);

    QDBusConnection bus_;
    QString desktopEntry_;
    // The percent last sent, -1 while no bar shows.
    int shownPercent_ = -1;
    bool urgent_ = false;
};

} // namespace wavelory::qt
