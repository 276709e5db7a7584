#include "e2e/StallProbe.h"

#include "platform/DesktopTarget.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QElapsedTimer>
#include <QThread>

namespace {

const QString rootPath = QStringLiteral("/org/a11y/atspi/accessible/root");

QDBusMessage accessibleCall(const QString& service, const QString& method)
{
    return QDBusMessage::createMethodCall(service, rootPath, QStringLiteral("org.a11y.atspi.Accessible"), method);
}

// The connection of the process on the accessibility bus, or "".
QString serviceOf(QDBusConnection& bus, qint64 pid)
{
    const QDBusMessage listed = bus.call(accessibleCall(QStringLiteral("org.a11y.atspi.Registry"),
                                                        QStringLiteral("GetChildren")),
                                         QDBus::Block, 5000);
    if (listed.type() != QDBusMessage::ReplyMessage || listed.arguments().isEmpty())
        return {};
    const QDBusArgument apps = listed.arguments().first().value<QDBusArgument>();
    QStringList services;
    apps.beginArray();
    while (!apps.atEnd()) {
        QString service;
        QDBusObjectPath path;
        apps.beginStructure();
        apps >> service >> path;
        apps.endStructure();
        services.append(service);
    }
    apps.endArray();
    for (const QString& service : std::as_const(services)) {
        if (bus.interface()->servicePid(service).value() == pid)
            return service;
    }
    return {};
}

} // namespace

StallProbe::StallProbe(qint64 pid)
{
    thread_ = std::thread([this, pid] { run(pid); });
}

StallProbe::~StallProbe()
{
    stop_ = true;
    thread_.join();
}

bool StallProbe::watching() const
{
    spinUntil([this] { return found_ != 0; }, 15000);
    return found_ > 0;
}

void StallProbe::run(qint64 pid)
{
    const QString name = QStringLiteral("stall-probe-%1").arg(pid);
    {
        const QDBusMessage address = QDBusConnection::sessionBus().call(
            QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                           QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")),
            QDBus::Block, 5000);
        QDBusConnection bus = QDBusConnection::connectToBus(address.arguments().value(0).toString(), name);
        QString service;
        QElapsedTimer looked;
        looked.start();
        while (bus.isConnected() && service.isEmpty() && looked.elapsed() < 10000 && !stop_) {
            service = serviceOf(bus, pid);
            if (service.isEmpty())
                QThread::msleep(100);
        }
        found_ = service.isEmpty() ? -1 : 1;
        while (!service.isEmpty() && !stop_) {
            QElapsedTimer waited;
            waited.start();
            bus.call(accessibleCall(service, QStringLiteral("GetRole")), QDBus::Block, 60000);
            longest_ = std::max<qint64>(longest_, waited.elapsed());
            QThread::msleep(10);
        }
    }
    QDBusConnection::disconnectFromBus(name);
}
