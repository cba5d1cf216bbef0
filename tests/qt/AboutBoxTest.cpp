/*
 * Tests the about dialog and the desktop shell behind its links. A fixture builds the box on a
 * FakeShell, which records opened URLs and returns a chosen result, and a FakeDialogs, which
 * records message boxes. The fixture shows the box and waits for it to be exposed. Tests look
 * widgets up by object name and check the labels, the addresses the buttons and links open, Enter
 * acting as OK, the visited state, and the message shown when an open fails. Under the offscreen
 * platform only, DesktopShellTest points the BROWSER variable at a recording script to see the
 * arguments a browser would get. It also checks that showInExplorer without a session bus fails
 * quickly.
 */
#include "app/qt/AboutBox.h"

#include "app/qt/DesktopShell.h"
#include "app/qt/LinkLabel.h"
#include "tests/qt/FakeDesktop.h"

#include <QDBusConnection>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>
#include <string>

namespace wavelory::qt {
namespace {

using test::FakeDialogs;
using test::FakeShell;

class AboutBoxTest : public testing::Test {
protected:
    void SetUp() override
    {
        box.show();
        // An ASSERT in SetUp ends the test before its body if the window is never exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    }

    template <class Widget> Widget& Find(const char* name)
    {
        // A missing widget throws, with its name in the message, instead of returning a null
        // pointer that the caller would dereference. gtest reports the uncaught exception as a
        // failure of that test.
        auto* widget = box.findChild<Widget*>(QString::fromLatin1(name));
        if (!widget)
            throw std::runtime_error(std::string("no widget ") + name);
        return *widget;
    }

    // shell and dialogs are declared before box, so they are built before it and destroyed after
    // it, and the box may hold them by reference for its whole life.
    FakeShell shell;
    FakeDialogs dialogs;
    AboutBox box{shell, dialogs};
};

TEST_F(AboutBoxTest, ShowsTheProgramAndItsVersion)
{
    EXPECT_EQ(box.windowTitle(), "About Wavelory");
    EXPECT_TRUE(box.isModal());
    EXPECT_EQ(Find<QLabel>("appName").text(), "Wavelory");
    EXPECT_EQ(Find<QLabel>("versionLine").text(), "Wavelory v2.4 build 189");
    const QPixmap icon = Find<QLabel>("appIcon").pixmap();
    EXPECT_FALSE(icon.isNull());
    // The device-independent size is 64 by 64 whatever the screen's pixel ratio is.
    EXPECT_EQ(icon.deviceIndependentSize(), QSizeF(64, 64));
}

TEST_F(AboutBoxTest, ButtonsOpenTheUpdateCheckAndTheRecommendation)
{
    QTest::mouseClick(&Find<QPushButton>("checkUpdatesButton"), Qt::LeftButton);
    QTest::mouseClick(&Find<QPushButton>("tellFriendButton"), Qt::LeftButton);
    // The fake appends each opened URL in order, so index 0 is the update check and index 1 is the
    // mail.
    ASSERT_EQ(shell.urls.size(), 2);
    EXPECT_EQ(shell.urls[0], "https://www.wavelory.com/update/?Ver=2.4&Build=189");

    const QString mail = shell.urls[1];
    EXPECT_FALSE(mail.contains(' ')) << mail.toStdString();
    // StrictMode rejects anything not properly percent-encoded, and the line above rules out raw
    // spaces. Together they require the subject and body to be encoded in the URL itself.
    const QUrl url(mail, QUrl::StrictMode);
    ASSERT_TRUE(url.isValid()) << mail.toStdString();
    EXPECT_EQ(url.scheme(), "mailto");
    // An empty path means the mailto link has no recipient, only the query fields.
    EXPECT_EQ(url.path(), "");
    const QUrlQuery fields(url);
    EXPECT_EQ(fields.queryItemValue("subject", QUrl::FullyDecoded),
        "Wavelory - very COOL application!!!");
    EXPECT_EQ(fields.queryItemValue("body", QUrl::FullyDecoded),
        "Download from https://www.wavelory.com/");
    EXPECT_EQ(fields.queryItems().size(), 2);

    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(box.isVisible());
    QTest::mouseClick(&Find<QPushButton>("okButton"), Qt::LeftButton);
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(box.result(), QDialog::Accepted);
}

TEST_F(AboutBoxTest, EnterMeansOk)
{
    // Return is sent to the tell-friend button, yet no URL opens and the dialog is accepted, so
    // the key acts as OK rather than pressing the focused button.
    QTest::keyClick(&Find<QPushButton>("tellFriendButton"), Qt::Key_Return);
    EXPECT_TRUE(shell.urls.empty());
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(box.result(), QDialog::Accepted);
}

// Opens a link the way the user would: a click, Enter or Space.
void Activate(LinkLabel& link, std::optional<Qt::Key> key)
{
    // The label gets focus first, so the key event lands on it as it would for a user tabbing to
    // it.
    if (key) {
        link.setFocus();
        QTest::keyClick(&link, *key);
    } else {
        QTest::mouseClick(&link, Qt::LeftButton);
    }
}

TEST_F(AboutBoxTest, LinksBecomeVisitedOnceOpened)
{
    // The homepage link is used twice, by a click and then by Return. This shows that a link
    // already visited still opens and stays visited.
    const struct {
        const char* name;
        const char* text;
        std::optional<Qt::Key> key;
    } links[] = {
        {"homepageLink", "Visit Wavelory Homepage", std::nullopt},
        {"feedbackLink", "Feedback and Support", Qt::Key_Space},
        {"homepageLink", "Visit Wavelory Homepage", Qt::Key_Return},
    };
    for (const auto& l : links) {
        LinkLabel& link = Find<LinkLabel>(l.name);
        EXPECT_EQ(link.text(), l.text);
        // Clearing before each activation makes the count below cover only this one.
        shell.urls.clear();
        Activate(link, l.key);
        EXPECT_EQ(shell.urls.size(), 1) << l.name;
        EXPECT_TRUE(link.visited()) << l.name;
        EXPECT_EQ(link.foregroundRole(), QPalette::LinkVisited) << l.name;
    }
    EXPECT_EQ(Find<LinkLabel>("homepageLink").cursor().shape(), Qt::PointingHandCursor);
    // After the loop, the list holds only the last activation, the homepage opened by Return.
    EXPECT_EQ(shell.urls[0], "https://www.wavelory.com/");
    EXPECT_TRUE(dialogs.messages.empty());

    shell.urls.clear();
    Activate(Find<LinkLabel>("feedbackLink"), std::nullopt);
    ASSERT_EQ(shell.urls.size(), 1);
    const QUrl feedback(shell.urls[0]);
    EXPECT_EQ(feedback.scheme(), "mailto");
    EXPECT_EQ(feedback.path(), "support@wavelory.com");
}

TEST_F(AboutBoxTest, LinkThatCannotOpenSaysWhyAndStaysUnvisited)
{
    // The fake shell now reports that no program is associated, which is the failure path the
    // dialog must report.
    shell.urlResult = kShellNoAssociation;
    LinkLabel& link = Find<LinkLabel>("feedbackLink");
    Activate(link, std::nullopt);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text,
        "Unable to open hyperlink:\n\nThere is no application associated\nwith the given "
        "filename extension.");
    EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Exclamation);
    EXPECT_EQ(dialogs.messages[0].buttons, MessageButtons::Ok);
    EXPECT_FALSE(link.visited());
    // The link keeps its unvisited colour role when the open fails.
    EXPECT_EQ(link.foregroundRole(), QPalette::Link);
}

// Sets an environment variable for a scope and puts back what was there.
class ScopedEnvironment {
public:
    // had_ and old_ are read before any change, so the destructor can put back the old value or
    // remove a variable that did not exist. A null QByteArray unsets the variable, while an empty
    // non-null one sets it to an empty value.
    ScopedEnvironment(const char* name, const QByteArray& value)
        : name_(name)
        , had_(qEnvironmentVariableIsSet(name))
        , old_(qgetenv(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedEnvironment()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }
    // Copying is deleted so that only one object restores each variable.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    // Only the pointer is kept, so `name` must outlive the object. String literals do.
    const char* name_;
    bool had_;
    QByteArray old_;
};

// The offscreen platform opens nothing through the desktop, so there the
// browser command is the only way out, and nothing real is launched.
bool DesktopOpensNothing()
{
    return QGuiApplication::platformName() == "offscreen";
}

// A browser command that writes down the arguments it was started with.
class RecordingBrowser {
public:
    RecordingBrowser()
    {
        QFile script(path());
        script.open(QIODevice::WriteOnly);
        // The script writes its arguments, one per line, to a .part file and then renames it to
        // .args. arguments() therefore never reads a half-written list.
        script.write(
            "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.part\" && mv \"$0.part\" \"$0.args\"\n");
        script.close();
        // Only the owner may execute the script, which is enough for the test process that starts
        // it.
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString path() const { return folder_.filePath(QStringLiteral("browser")); }
    // The command line that starts it, followed by `arguments`.
    QByteArray command(const char* arguments) const
    {
        // The path is quoted so a temporary folder with spaces survives shell word splitting.
        // `arguments` is appended unquoted.
        return '"' + QFile::encodeName(path()) + "\" " + arguments;
    }

    // The arguments of the one start, once it has written them.
    QStringList arguments()
    {
        QFile args(path() + QStringLiteral(".args"));
        // The wait lasts up to 10 seconds. A browser that never starts yields a marker line, so
        // the failing comparison shows why.
        if (!QTest::qWaitFor([&] { return args.exists(); }, 10000))
            return {QStringLiteral("<never started>")};
        args.open(QIODevice::ReadOnly);
        const QStringList lines = QString::fromUtf8(args.readAll()).split('\n', Qt::SkipEmptyParts);
        // The file is removed so the next call waits for a fresh start instead of reading this one
        // again.
        args.remove();
        return lines;
    }

private:
    QTemporaryDir folder_;
};

TEST(DesktopShellTest, BrowserCommandGetsTheAddressWhereItAsks)
{
    if (!DesktopOpensNothing())
        GTEST_SKIP() << "would open a real browser";
    RecordingBrowser browser;
    DesktopShell shell;
    const QString movie = QDir::temp().filePath(QStringLiteral("a movie.swf"));
    // The movie path holds a space, so the expected argument is its fully encoded file URL.
    const QString movieUrl = QUrl::fromLocalFile(movie).toString(QUrl::FullyEncoded);
    {
        // With %s in the command, the address replaces it inside the same argument, and the
        // arguments after it keep their place.
        const ScopedEnvironment command("BROWSER", browser.command("--new-tab=%s --x"));
        EXPECT_EQ(shell.openInBrowser(movie), kShellSuccess);
        EXPECT_EQ(browser.arguments(), QStringList({"--new-tab=" + movieUrl, "--x"}));
    }
    {
        // Without %s, the address is appended as the last argument.
        const ScopedEnvironment command("BROWSER", browser.command("--private"));
        EXPECT_EQ(shell.openUrl(QStringLiteral("https://example.org/a?b=1&c=2")), kShellSuccess);
        EXPECT_EQ(browser.arguments(), QStringList({"--private", "https://example.org/a?b=1&c=2"}));
    }
    {
        // A null value unsets BROWSER. With no browser command and an offscreen desktop, both
        // kinds of open report no association.
        const ScopedEnvironment command("BROWSER", QByteArray());
        EXPECT_EQ(shell.openUrl(QStringLiteral("https://example.org/")), kShellNoAssociation);
        EXPECT_EQ(shell.openInBrowser(movie), kShellNoAssociation);
    }
}

TEST(DesktopShellTest, ShowInExplorerWithoutSessionBusReturnsPromptly)
{
    if (!DesktopOpensNothing())
        GTEST_SKIP() << "would open a real file manager";
    // The bus address points at a socket that does not exist. A session bus already connected
    // earlier in the process would bypass it, so the test is skipped then.
    const ScopedEnvironment bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/wavelory-bus");
    if (QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "a session bus is already connected";
    DesktopShell shell;
    QElapsedTimer timer;
    timer.start();
    // Nor does the offscreen platform open the folder: the shell says so.
    EXPECT_EQ(shell.showInExplorer(QDir::temp().filePath(QStringLiteral("movie.swf"))),
        kShellNoAssociation);
    // Two seconds is the bound on "promptly". The call must not wait for a bus timeout.
    EXPECT_LT(timer.elapsed(), 2000);
}

} // namespace
} // namespace wavelory::qt
