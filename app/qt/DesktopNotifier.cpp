/*
 * Sends desktop notifications and task bar progress and urgency over the bus, never waiting for a
 * reply. showProgress rounds to a whole percent and drops repeats; endProgress hides the bar and
 * forgets the last percent, so the next showProgress is always sent. Urgency is sent only when it
 * changes, tracked in urgent_. Every launcher change goes through updateLauncher as a signal that
 * carries the desktop entry and only the properties that change.
 */
#include "app/qt/DesktopNotifier.h"

#include "app/Texts.h"
#include "app/qt/QtText.h"

#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>
#include <algorithm>
#include <cmath>

namespace wavelory::qt {

DesktopNotifier::DesktopNotifier(QDBusConnection bus, QString desktopEntry)
    : bus_(std::move(bus))
    , desktopEntry_(std::move(desktopEntry))
{
}

void DesktopNotifier::notify(const QString& summary, const QString& body)
{
    if (!bus_.isConnected())
        return;
    // Notify takes, in order, the app name, the id to replace (0 for a new one), an icon name,
    // summary, body, no actions, no hints and an expiry of -1, which leaves the timeout to the
    // server.
    QDBusMessage call =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
            QStringLiteral("/org/freedesktop/Notifications"),
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // Sent without waiting for the reply, which only gives the
    // notification's id; a server that is slow or absent stops nothing.
    call << FromUtf8(texts::kAppTitle) << 0u << QStringLiteral("wavelory") << summary << body
         << QStringList() << QVariantMap() << -1;
    bus_.send(call);
}

void DesktopNotifier::showProgress(double fraction)
{
    // A fraction of 0.456 gives 46; 1.3 is clamped to 1 and gives 100.
    const int percent = static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) * 100));
    // 0.451 and 0.454 both give 45, so the second sends nothing.
    if (percent == shownPercent_)
        return;
    shownPercent_ = percent;
    // progress-visible goes with every update, so the bar shows again after endProgress hid it.
    updateLauncher({{QStringLiteral("progress"), percent / 100.0},
        {QStringLiteral("progress-visible"), true}});
}

void DesktopNotifier::endProgress(bool urgent)
{
    // With -1, the next showProgress is sent even at the percent shown last.
    shownPercent_ = -1;
    QVariantMap properties{{QStringLiteral("progress-visible"), false}};
    if (urgent != urgent_)
        properties.insert(QStringLiteral("urgent"), urgent);
    urgent_ = urgent;
    updateLauncher(properties);
}

void DesktopNotifier::setUrgent(bool urgent)
{
    if (urgent == urgent_)
        return;
    urgent_ = urgent;
    updateLauncher({{QStringLiteral("urgent"), urgent}});
}

void DesktopNotifier::updateLauncher(const QVariantMap& properties)
{
    if (!bus_.isConnected())
        return;
    QDBusMessage signal = QDBusMessage::createSignal(QLatin1String(kLauncherPath),
        QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"));
    signal << desktopEntry_ << properties;
    bus_.send(signal);
}

} // namespace wavelory::qt
