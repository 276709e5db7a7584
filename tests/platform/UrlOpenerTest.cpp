// Addresses open through the desktop portal where one answers, and the way
// Qt opens them where the portal fails; QDesktopServices (and so QML) goes
// the same way once it is installed.
#include "fakes/FakeOpenUri.h"
#include "platform/UrlOpener.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <cstdio>

#include <unistd.h>

namespace {

bool waitFor(const std::function<bool()>& done, int ms = 10'000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

} // namespace

TEST(UrlOpener, ThroughThePortalElseAsQtDoes)
{
    FakePortal served;
    FakeOpenUri* portal = &served.openUri();
    const auto cleanup = qScopeGuard([&] {
        for (const char* scheme : {"http", "https", "mailto", "file"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        UrlOpener::setFallback({});
    });
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no session bus";
    if (!served.served())
        GTEST_SKIP() << "a desktop portal already runs on this bus";

    QList<QUrl> fellBack;
    UrlOpener::setFallback([&](const QUrl& url) {
        fellBack << url;
        return true;
    });
    UrlOpener::install();

    const QUrl page(QStringLiteral("https://example.org/download?beta=1"));
    EXPECT_TRUE(QDesktopServices::openUrl(page));
    EXPECT_TRUE(waitFor([&] { return portal->opened().contains(page.toString(QUrl::FullyEncoded)); }))
        << portal->opened().join(' ').toStdString();
    const QUrl mail(QStringLiteral("mailto:help@example.org?subject=Vocelle"));
    UrlOpener::open(mail);
    EXPECT_TRUE(waitFor([&] { return portal->opened().size() == 2; }));
    EXPECT_TRUE(fellBack.isEmpty());

    portal->refuse = true;
    const QUrl folder = QUrl::fromLocalFile(QStringLiteral("/tmp"));
    EXPECT_TRUE(QDesktopServices::openUrl(folder));
    EXPECT_TRUE(waitFor([&] { return !fellBack.isEmpty(); }));
    EXPECT_EQ(fellBack, QList<QUrl> {folder});
}

// Where neither a portal nor Qt's way opens an address (a bare window
// manager without xdg-utils), the user is told: through the caller's own
// way when it has one, else the one every failure goes to.
TEST(UrlOpener, TellsWhatNothingCouldOpen)
{
    QList<QUrl> told;
    bool opens = false;
    UrlOpener::setPortalForTesting(false);
    UrlOpener::setOnFailure([&](const QUrl& url) { told << url; });
    UrlOpener::setFallback([&](const QUrl&) { return opens; });
    const auto cleanup = qScopeGuard([] {
        UrlOpener::setPortalForTesting(true);
        UrlOpener::setOnFailure({});
        UrlOpener::setFallback({});
    });

    const QUrl page(QStringLiteral("https://example.org/download"));
    UrlOpener::open(page);
    EXPECT_EQ(told, QList<QUrl> {page});
    bool own = false;
    UrlOpener::open(QUrl(QStringLiteral("mailto:help@example.org")), [&] { own = true; });
    EXPECT_TRUE(own);
    EXPECT_EQ(told.size(), 1) << "a caller's own way goes instead";
    opens = true;
    UrlOpener::open(page);
    EXPECT_EQ(told.size(), 1) << "an address that opened is no failure";
}

// Where nothing opens a mail draft, the terminal is told the address it was
// for, never the draft's text (the whole diagnostic report, in the address).
TEST(UrlOpener, LeavesAMailDraftsTextOffTheTerminal)
{
    QTemporaryDir noPrograms;
    ASSERT_TRUE(noPrograms.isValid());
    const QByteArray path = qgetenv("PATH");
    const QByteArray browser = qgetenv("BROWSER");
    qputenv("PATH", noPrograms.path().toLocal8Bit());
    qunsetenv("BROWSER");
    qunsetenv("DEFAULT_BROWSER");
    QList<QUrl> told;
    UrlOpener::setPortalForTesting(false);
    UrlOpener::setOnFailure([&](const QUrl& url) { told << url; });
    UrlOpener::install();
    const auto cleanup = qScopeGuard([&] {
        qputenv("PATH", path);
        if (!browser.isEmpty())
            qputenv("BROWSER", browser);
        for (const char* scheme : {"http", "https", "mailto", "file"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        UrlOpener::setPortalForTesting(true);
        UrlOpener::setOnFailure({});
    });

    // What the terminal gets (standard output and error) while it is tried.
    QTemporaryFile terminal;
    ASSERT_TRUE(terminal.open());
    std::fflush(stdout);
    std::fflush(stderr);
    const int out = dup(STDOUT_FILENO);
    const int err = dup(STDERR_FILENO);
    dup2(terminal.handle(), STDOUT_FILENO);
    dup2(terminal.handle(), STDERR_FILENO);
    const QUrl draft(QStringLiteral("mailto:help@example.org?subject=Vocelle%20help&body=Speech%20model%3A%20"
                                    "parakeet-v2%0AMicrophone%20log%3A%20empty"));
    EXPECT_TRUE(QDesktopServices::openUrl(draft));
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    close(out);
    close(err);

    EXPECT_EQ(told, QList<QUrl> {draft}) << "the user was not told";
    terminal.seek(0);
    const QString said = QString::fromLocal8Bit(terminal.readAll());
    for (const char* part : {"parakeet", "Microphone", "subject", "body"})
        EXPECT_FALSE(said.contains(QLatin1String(part), Qt::CaseInsensitive)) << "the terminal heard: " << said.toStdString();
}
