#include "platform/FileManager.h"

#include "platform/UrlOpener.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFileInfo>
#include <QUrl>

namespace FileManager {

void reveal(const QString& path, std::function<void(bool shown)> done)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"), QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("ShowItems"));
    call << QStringList {QUrl::fromLocalFile(path).toString()} << QString();
    // Never waited for: a file manager that is slow to start would hold the
    // window (and a screen reader's press) for as long.
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, 2000),
        QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
        [watcher, path, done = std::move(done)] {
            watcher->deleteLater();
            const bool shown = !watcher->isError();
            if (!shown) {
                const QFileInfo info(path);
                UrlOpener::open(QUrl::fromLocalFile(info.isDir() ? path : info.absolutePath()),
                                [path] { UrlOpener::reportFailure(QUrl::fromLocalFile(path)); });
            }
            if (done)
                done(shown);
        });
}

} // namespace FileManager
