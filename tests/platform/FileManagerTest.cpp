// Showing a file in the file manager: asked over the session bus without
// waiting for the answer, and the folder opened where no file manager answers.
#include "platform/DesktopTarget.h"
#include "platform/FileManager.h"
#include "platform/UrlOpener.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <optional>

namespace {

class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    QStringList shown;

public Q_SLOTS:
    void ShowItems(const QStringList& uris, const QString&) { shown << uris; }
};

} // namespace

TEST(FileManager, ShowsTheFileWithoutWaitingElseOpensItsFolder)
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "no session bus (run under scripts/with-desktop)";
    const QString service = QStringLiteral("org.freedesktop.FileManager1");
    if (QDBusConnection::sessionBus().interface()->isServiceRegistered(service))
        GTEST_SKIP() << "a file manager runs on this bus";
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("report.crash"));
    // What would open with the desktop's default program, the way taken
    // without a portal; no portal is asked.
    QList<QUrl> opened;
    bool opens = true;
    UrlOpener::setPortalForTesting(false);
    UrlOpener::setFallback([&](const QUrl& url) {
        opened << url;
        return opens;
    });
    QList<QUrl> told;
    UrlOpener::setOnFailure([&](const QUrl& url) { told << url; });
    const auto cleanup = qScopeGuard([] {
        UrlOpener::setPortalForTesting(true);
        UrlOpener::setFallback({});
        UrlOpener::setOnFailure({});
    });

    // Served on a connection of its own, from this thread: a call that
    // waited for the answer could never get it.
    {
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("file-manager"));
        FakeFileManager manager;
        ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                                       QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(bus.registerService(service));
        std::optional<bool> shown;
        FileManager::reveal(file, [&](bool s) { shown = s; });
        EXPECT_FALSE(shown.has_value()) << "the call was waited for";
        ASSERT_TRUE(spinUntil([&] { return shown.has_value(); }, 10000));
        EXPECT_TRUE(*shown);
        EXPECT_EQ(manager.shown, QStringList {QUrl::fromLocalFile(file).toString()});
        EXPECT_TRUE(opened.isEmpty());
        bus.unregisterService(service);
        QDBusConnection::disconnectFromBus(QStringLiteral("file-manager"));
    }

    // No file manager: the folder opens.
    std::optional<bool> shown;
    FileManager::reveal(file, [&](bool s) { shown = s; });
    ASSERT_TRUE(spinUntil([&] { return shown.has_value(); }, 10000));
    EXPECT_FALSE(*shown);
    EXPECT_EQ(opened, QList<QUrl> {QUrl::fromLocalFile(dir.path())});
    FileManager::reveal(dir.path());
    EXPECT_TRUE(spinUntil([&] { return opened.size() == 2; }, 10000));
    EXPECT_EQ(opened.value(1), QUrl::fromLocalFile(dir.path())) << "a folder is opened itself";

    // Nothing opens the folder either (no portal, no xdg-open): the user is
    // told where the file itself is, not its folder.
    opens = false;
    FileManager::reveal(file);
    EXPECT_TRUE(spinUntil([&] { return !told.isEmpty(); }, 10000));
    EXPECT_EQ(told, QList<QUrl> {QUrl::fromLocalFile(file)});
}

#include "FileManagerTest.moc"
