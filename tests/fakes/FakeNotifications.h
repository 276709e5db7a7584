#pragma once

// The desktop's notification server (org.freedesktop.Notifications) for
// tests: it keeps what it was asked to show; click() is the user pressing
// an action. Serve it on a connection of its own, as another program's
// would be.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

class FakeNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    static QString service() { return QStringLiteral("org.freedesktop.Notifications"); }
    static QString path() { return QStringLiteral("/org/freedesktop/Notifications"); }

    struct Shown {
        uint replaces;
        QString summary;
        QStringList actions;
    };
    QList<Shown> shown;

    // The user clicks the action of notification `id`.
    static void click(QDBusConnection& bus, uint id, const QString& key)
    {
        QDBusMessage signal = QDBusMessage::createSignal(path(), service(), QStringLiteral("ActionInvoked"));
        signal << id << key;
        bus.send(signal);
    }

public Q_SLOTS:
    uint Notify(const QString&, uint replaces, const QString&, const QString& summary, const QString&,
                const QStringList& actions, const QVariantMap&, int)
    {
        shown.append({replaces, summary, actions});
        return uint(shown.size());
    }
    void CloseNotification(uint) {}
};
