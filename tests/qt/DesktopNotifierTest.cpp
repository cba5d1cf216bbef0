/*
 * Tests DesktopNotifier against a fake desktop on a private bus. A virtual object registered under
 * the notification service's name records each Notify call and replies with a new id. A listener
 * receives the launcher entry Update signals sent on the notifier's launcher path. SetUp opens one
 * connection for the desktop and one for the program. Updates waits for a given number of signals.
 * The tests check the Notify arguments, progress sent in whole percents, that nothing blocks
 * without a server or a bus, and that the window's front end notifies only when no window of the
 * program was active.
 */
#include "app/qt/DesktopNotifier.h"

#include "app/Texts.h"
#include "app/qt/QtText.h"
#include "app/qt/QtUserInterface.h"
#include "tests/qt/FakeDesktop.h"
#include "tests/qt/PrivateBus.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QMutex>
#include <QTest>
#include <QWidget>
#include <atomic>
#include <gtest/gtest.h>
#include <vector>

namespace wavelory::qt {
namespace {

// The desktop's notification server: takes Notify calls as a real one does,
// answering each with a new id, and keeps them.
class FakeNotificationServer final : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        // Returning false for any other interface or member leaves those messages to the bus
        // library.
        if (message.interface() != QLatin1String("org.freedesktop.Notifications") ||
            message.member() != QLatin1String("Notify"))
            return false;
        {
            // calls_ is filled here and copied in calls(), so the lock keeps the two from
            // overlapping.
            const QMutexLocker lock(&mutex_);
            calls_.push_back(message);
        }
        // The pre-increment makes the first reply id 1, so no reply carries 0.
        connection.send(message.createReply(QVariant::fromValue(++served_)));
        return true;
    }
    std::vector<QDBusMessage> calls() const
    {
        // A copy is returned under the lock, so the caller can inspect it while more calls arrive.
        const QMutexLocker lock(&mutex_);
        return calls_;
    }

private:
    mutable QMutex mutex_;
    std::vector<QDBusMessage> calls_;
    std::atomic<uint> served_{0};
};

// The task bar: hears the launcher entry's updates on the program's path.
class LauncherListener final : public QObject {
    Q_OBJECT

public:
    struct Update {
        QString app;
        QVariantMap properties;
    };
    std::vector<Update> updates;

public slots:
    void update(const QString& app, const QVariantMap& properties)
    {
        updates.push_back({app, properties});
    }
};

// The program and a fake desktop on a bus of the test's own.
class DesktopNotifierTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Without a dbus-daemon to start, the whole fixture is skipped rather than failed.
        if (!bus.available())
            GTEST_SKIP() << "no dbus-daemon to start a bus of the test's own";
        desktop = bus.connect(QStringLiteral("fake-desktop"));
        ASSERT_TRUE(desktop.isConnected());
        // The object is registered before the service name is claimed, so a Notify that reaches
        // the name always finds the server.
        ASSERT_TRUE(desktop.registerVirtualObject(
            QStringLiteral("/org/freedesktop/Notifications"), &server));
        ASSERT_TRUE(desktop.registerService(QStringLiteral("org.freedesktop.Notifications")));
        // An empty service matches the signal from any sender, as long as it comes on the launcher
        // path with this interface and member.
        ASSERT_TRUE(desktop.connect(QString(), QLatin1String(DesktopNotifier::kLauncherPath),
            QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"),
            &listener, SLOT(update(QString, QVariantMap))));
        program = bus.connect(QStringLiteral("wavelory"));
        ASSERT_TRUE(program.isConnected());
    }

    // Waits for `count` updates on the task bar, and a little longer for
    // any that should not come.
    const std::vector<LauncherListener::Update>& Updates(std::size_t count)
    {
        // Waiting goes on for at most 5 seconds. The extra 50 ms lets unwanted extra updates show
        // in the size, and it is skipped when the wait already timed out.
        const bool arrived =
            QTest::qWaitFor([&] { return listener.updates.size() >= count; }, 5000);
        // Updates returns a reference to listener.updates, so a reference taken earlier also sees
        // later signals.
        QTest::qWait(arrived ? 50 : 0);
        return listener.updates;
    }

    FakeNotificationServer server;
    LauncherListener listener;
    test::PrivateBus bus;
    QDBusConnection desktop{QString()};
    QDBusConnection program{QString()};
};

TEST_F(DesktopNotifierTest, ANotificationReachesTheServerWithEveryArgument)
{
    DesktopNotifier notifier(program);
    notifier.notify(QStringLiteral("Conversion finished"),
        QStringLiteral("24 files: 31 sounds saved, 2 damaged, 3 failed"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.calls().size() == 1; }, 5000));

    const QDBusMessage call = server.calls()[0];
    EXPECT_EQ(call.path(), "/org/freedesktop/Notifications");
    // Per the desktop notification spec, the signature is app name, replaced id, icon, summary,
    // body, actions, hints and timeout.
    EXPECT_EQ(call.signature(), "susssasa{sv}i");
    const QList<QVariant> arguments = call.arguments();
    ASSERT_EQ(arguments.size(), 8);
    EXPECT_EQ(arguments[0].toString(), "Wavelory");
    // A replaced id of 0 asks for a new notification rather than an update of an earlier one.
    EXPECT_EQ(arguments[1].toUInt(), 0u);
    EXPECT_EQ(arguments[2].toString(), "wavelory");
    EXPECT_EQ(arguments[3].toString(), "Conversion finished");
    EXPECT_EQ(arguments[4].toString(), "24 files: 31 sounds saved, 2 damaged, 3 failed");
    EXPECT_TRUE(arguments[5].toStringList().isEmpty());
    EXPECT_TRUE(qdbus_cast<QVariantMap>(arguments[6]).isEmpty());
    // A timeout of -1 leaves the display time to the server.
    EXPECT_EQ(arguments[7].toInt(), -1);
}

// The bar on the task bar entry follows by whole percents, goes at the end
// and asks for attention until told otherwise.
TEST_F(DesktopNotifierTest, TheTaskBarEntryShowsTheProgressAndItsEnd)
{
    DesktopNotifier notifier(program);
    notifier.showProgress(0);
    // 0.001 rounds to the same 0 % as before, so no update is sent. The four expected updates are
    // 0, 0.5, the end and the urgency change.
    notifier.showProgress(0.001); // still 0 %
    notifier.showProgress(0.5);
    notifier.endProgress(true);
    notifier.setUrgent(false);

    const auto& updates = Updates(4);
    ASSERT_EQ(updates.size(), 4u);
    for (const LauncherListener::Update& update : updates)
        EXPECT_EQ(update.app, "application://wavelory.desktop");
    // The value counts only if its type is the one named, so a progress sent as an integer would
    // not pass as 0.0.
    const auto typed = [](const QVariantMap& properties, const char* name, int type) {
        const QVariant value = properties.value(QLatin1String(name));
        return value.metaType().id() == type ? value : QVariant();
    };
    EXPECT_EQ(typed(updates[0].properties, "progress", QMetaType::Double), 0.0);
    EXPECT_EQ(typed(updates[0].properties, "progress-visible", QMetaType::Bool), true);
    EXPECT_EQ(typed(updates[1].properties, "progress", QMetaType::Double), 0.5);
    // endProgress(true) hides the bar and asks for attention in a single update.
    EXPECT_EQ(updates[2].properties, QVariantMap({{"progress-visible", false}, {"urgent", true}}));
    EXPECT_EQ(updates[3].properties, QVariantMap({{"urgent", false}}));
}

// No server and no bus alike: nothing happens, and nothing waits.
TEST_F(DesktopNotifierTest, WithoutAServerOrABusNothingWaits)
{
    // With the name released, Notify calls have no server to answer them.
    ASSERT_TRUE(desktop.unregisterService(QStringLiteral("org.freedesktop.Notifications")));
    const QString nowhere = QStringLiteral("wavelory-nowhere");
    {
        DesktopNotifier unanswered(program);
        // This connection points at a socket that does not exist, under its own name, so it can be
        // removed afterwards.
        DesktopNotifier unconnected(
            QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), nowhere));
        QElapsedTimer timer;
        timer.start();
        for (DesktopNotifier* notifier : {&unanswered, &unconnected}) {
            notifier->showProgress(0.25);
            notifier->notify(QStringLiteral("Conversion finished"), QStringLiteral("1 file"));
            notifier->endProgress(true);
        }
        // One second bounds all six calls on both notifiers, so none of them waits for a reply or
        // a timeout.
        EXPECT_LT(timer.elapsed(), 1000);
    }
    // The named connection is dropped so it does not linger in the process.
    QDBusConnection::disconnectFromBus(nowhere);
    // Only the connected notifier's showProgress and endProgress arrive as signals. The Notify
    // calls reach no server.
    EXPECT_EQ(Updates(2).size(), 2u) << "the updates of the connected notifier only";
    EXPECT_TRUE(server.calls().empty());
}

// The window's front end shows a batch's progress on the task bar entry
// and, when the user was away as the batch ended, notifies the summary; a
// user who watched the progress window is told in the window only.
TEST_F(DesktopNotifierTest, TheWindowTellsTheDesktopOfABatch)
{
    QWidget window;
    test::FakeShell shell;
    test::FakeDialogs dialogs;
    QtUserInterface ui(window, shell, dialogs);
    DesktopNotifier notifier(program);
    ui.setDesktopNotifier(&notifier);
    std::vector<std::string> shown;
    ui.setBatchSummaryHandler(
        [&](const BatchSummary& summary) { shown.push_back(texts::BatchSummaryLine(summary)); });
    BatchSummary summary;
    summary.files = 4;
    summary.soundsSaved = 3;
    summary.failed = 1;
    // Each run opens a progress window, moves the batch from 0 to 3.5 of 4, closes the window and
    // then shows the summary.
    const auto runBatch = [&](bool watched) {
        std::unique_ptr<ConversionProgress> progress = ui.openConversionProgress();
        // The progress window becomes active once the platform has had its
        // say; until then no window of the program is.
        if (watched) {
            // Only when watched does the test wait for the progress window to become active, which
            // is how the front end tells that the user saw the batch end.
            EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activeWindow() != nullptr; }));
        }
        progress->setBatchRange(4);
        progress->setBatchDone(1);
        // 3.5 of 4 is 0.875, sent as 0.88 in whole percents. 1 of 4 gives 0.25.
        progress->setBatchDone(3.5);
        progress->close();
        progress.reset();
        ui.showBatchSummary(summary);
    };

    // No window is active at the start, so the first run counts as the user being away.
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    runBatch(false);
    EXPECT_EQ(shown, std::vector<std::string>({"4 files: 3 sounds saved, 1 failed"}));
    const auto& updates = Updates(4);
    ASSERT_EQ(updates.size(), 4u);
    EXPECT_EQ(updates[0].properties.value("progress"), 0.0);
    EXPECT_EQ(updates[1].properties.value("progress"), 0.25);
    EXPECT_EQ(updates[2].properties.value("progress"), 0.88);
    EXPECT_EQ(updates[3].properties, QVariantMap({{"progress-visible", false}, {"urgent", true}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.calls().size() == 1; }, 5000));
    // The notification's summary is the batch-finished text, and its body is the same line the
    // summary handler shows.
    EXPECT_EQ(server.calls()[0].arguments()[3].toString(), FromUtf8(texts::kBatchFinished));
    EXPECT_EQ(server.calls()[0].arguments()[4].toString(), "4 files: 3 sounds saved, 1 failed");

    runBatch(true);
    EXPECT_EQ(shown.size(), 2u);
    ASSERT_EQ(Updates(8).size(), 8u);
    // The watched run ends without urgency, and the server's count stays at 1 because no second
    // notification is sent.
    EXPECT_EQ(updates[7].properties, QVariantMap({{"progress-visible", false}, {"urgent", false}}));
    EXPECT_EQ(server.calls().size(), 1u);
}

} // namespace
} // namespace wavelory::qt

#include "DesktopNotifierTest.moc"
