// Addresses open through the desktop portal where one answers, and the way
// Qt opens them where the portal fails; QDesktopServices (and so QML) goes
// the same way once it is installed.
#include "platform/UrlOpener.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QMutex>
#include <QScopeGuard>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

namespace {

// The portal's OpenURI, answering on a thread of its own (the app's first
// request asks the portal a blocking question).
class FakeOpenUri : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.OpenURI")
public:
    std::atomic<bool> refuse {false};
    QStringList opened() const
    {
        QMutexLocker lock(&mutex_);
        return opened_;
    }

public Q_SLOTS:
    QDBusObjectPath OpenURI(const QString&, const QString& uri, const QVariantMap&, const QDBusMessage& message)
    {
        if (refuse) {
            message.setDelayedReply(true);
            QDBusConnection(QStringLiteral("fake-portal"))
                .send(message.createErrorReply(QDBusError::Failed, QStringLiteral("no program for it")));
            return {};
        }
        QMutexLocker lock(&mutex_);
        opened_ << uri;
        return QDBusObjectPath(QStringLiteral("/org/freedesktop/portal/desktop/request/x/y"));
    }

private:
    mutable QMutex mutex_;
    QStringList opened_;
};

bool waitFor(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 10'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

} // namespace

TEST(UrlOpener, ThroughThePortalElseAsQtDoes)
{
    QThread thread;
    thread.start();
    auto* portal = new FakeOpenUri;
    portal->moveToThread(&thread);
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-portal"));
    const auto cleanup = qScopeGuard([&] {
        bus.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal"));
        for (const char* scheme : {"http", "https", "mailto", "file"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        UrlOpener::setFallback({});
        thread.quit();
        thread.wait();
        delete portal;
    });
    if (!bus.isConnected())
        GTEST_SKIP() << "no session bus";
    ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), portal,
                                   QDBusConnection::ExportAllSlots));
    if (!bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")))
        GTEST_SKIP() << "a desktop portal already runs on this bus";

    QList<QUrl> fellBack;
    UrlOpener::setFallback([&](const QUrl& url) { fellBack << url; });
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

#include "UrlOpenerTest.moc"
