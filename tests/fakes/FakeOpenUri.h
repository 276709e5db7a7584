#pragma once

// The desktop portal's OpenURI, served as org.freedesktop.portal.Desktop on
// a connection and a thread of its own (the first request asks the portal a
// blocking question) while the object lives; it records what it opens, or
// refuses everything as a portal without a program for it does. A test
// that serves it never wakes the real portal the session bus could start.
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QStringList>
#include <QThread>
#include <QVariantMap>

#include <atomic>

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
            QDBusConnection(connectionName())
                .send(message.createErrorReply(QDBusError::Failed, QStringLiteral("no program for it")));
            return {};
        }
        QMutexLocker lock(&mutex_);
        opened_ << uri;
        return QDBusObjectPath(QStringLiteral("/org/freedesktop/portal/desktop/request/x/y"));
    }

public:
    static QString connectionName() { return QStringLiteral("fake-portal"); }

private:
    mutable QMutex mutex_;
    QStringList opened_;
};

class FakePortal {
public:
    FakePortal()
        : portal_(new FakeOpenUri)
    {
        thread_.start();
        portal_->moveToThread(&thread_);
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, FakeOpenUri::connectionName());
        served_ = bus.isConnected()
            && bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), portal_,
                                  QDBusConnection::ExportAllSlots)
            && bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
    }
    ~FakePortal()
    {
        QDBusConnection bus(FakeOpenUri::connectionName());
        if (served_)
            bus.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
        QDBusConnection::disconnectFromBus(FakeOpenUri::connectionName());
        thread_.quit();
        thread_.wait();
        delete portal_;
    }
    FakePortal(const FakePortal&) = delete;
    FakePortal& operator=(const FakePortal&) = delete;

    // False without a session bus, or where another portal holds the name.
    bool served() const { return served_; }
    FakeOpenUri& openUri() { return *portal_; }

private:
    QThread thread_;
    FakeOpenUri* portal_;
    bool served_ = false;
};
