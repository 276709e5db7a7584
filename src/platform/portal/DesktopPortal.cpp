#include "platform/portal/DesktopPortal.h"

#include "platform/portal/PortalHotKeyService.h"
#include "platform/portal/RemoteDesktopKeyEvents.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QDBusVariant>
#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(portalLog, "vocelle.portal", QtInfoMsg)

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");

// Hears the Response of one request, then goes away.
class ResponseWaiter final : public QObject {
    Q_OBJECT
public:
    ResponseWaiter(QObject* context, DesktopPortal::Done done)
        : context_(context)
        , done_(std::move(done))
    {
    }

    void finish(uint response, const QVariantMap& results)
    {
        if (finished_)
            return;
        finished_ = true;
        DesktopPortal::bus().disconnect(portalService, path, QStringLiteral("org.freedesktop.portal.Request"),
                                                 QStringLiteral("Response"), this,
                                                 SLOT(onResponse(uint, QVariantMap)));
        if (context_ && done_)
            done_(response, results);
        deleteLater();
    }

    QString path;

public Q_SLOTS:
    void onResponse(uint response, const QVariantMap& results) { finish(response, results); }

private:
    QPointer<QObject> context_;
    DesktopPortal::Done done_;
    bool finished_ = false;
};

// The sender part of a request's object path: the unique name without its
// colon, dots as underscores.
QString senderPart()
{
    QString name = DesktopPortal::bus().baseService();
    if (name.startsWith(QLatin1Char(':')))
        name.remove(0, 1);
    return name.replace(QLatin1Char('.'), QLatin1Char('_'));
}

QStringList desktopNames(const DesktopSession::Info& session)
{
    return session.desktopName.split(QLatin1Char(':'), Qt::SkipEmptyParts);
}

const QString busName = QStringLiteral("vocelle-portal");

// Tells the portal process now owning its name who we are, once.
void registerWith(QDBusConnection& bus)
{
    static QString registeredWith;
    QDBusConnectionInterface* daemon = bus.interface();
    QString owner = daemon ? daemon->serviceOwner(portalService).value() : QString();
    if (!owner.isEmpty() && owner == registeredWith)
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath,
                                                      QStringLiteral("org.freedesktop.host.portal.Registry"),
                                                      QStringLiteral("Register"));
    call.setArguments({QStringLiteral(VOCELLE_APP_ID), QVariantMap()});
    const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
    if (reply.type() == QDBusMessage::ErrorMessage)
        qCInfo(portalLog) << "the desktop portal took no application id:" << reply.errorMessage();
    else
        qCInfo(portalLog).noquote() << "portal: registered as" << QStringLiteral(VOCELLE_APP_ID);
    if (owner.isEmpty() && daemon)
        owner = daemon->serviceOwner(portalService).value(); // started by the call
    registeredWith = owner;
}

} // namespace

namespace DesktopPortal {

QDBusConnection bus()
{
    QDBusConnection bus(busName);
    if (!bus.isConnected())
        bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, busName);
    return bus;
}

void request(QObject* context, const QString& interface, const QString& method, QVariantList arguments, Done done)
{
    static quint64 counter = 0;
    const QString token = QStringLiteral("vocelle%1").arg(++counter);
    QDBusConnection bus = DesktopPortal::bus();
    // Before the first request, and again for a portal started anew since.
    if (bus.isConnected())
        registerWith(bus);
    auto* waiter = new ResponseWaiter(context, std::move(done));
    if (!bus.isConnected() || arguments.isEmpty()) {
        waiter->finish(failed, {});
        return;
    }
    QVariantMap options = arguments.last().toMap();
    options.insert(QStringLiteral("handle_token"), token);
    arguments.last() = options;
    // Listening before the call: the response may come before the call's
    // reply names the request's object.
    waiter->path = portalPath + QStringLiteral("/request/") + senderPart() + QLatin1Char('/') + token;
    bus.connect(portalService, waiter->path, QStringLiteral("org.freedesktop.portal.Request"),
                QStringLiteral("Response"), waiter, SLOT(onResponse(uint, QVariantMap)));
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, interface, method);
    call.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 10000), waiter);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, waiter, [waiter, watcher] {
        watcher->deleteLater();
        if (watcher->isError())
            waiter->finish(failed, {});
    });
}

void closeSession(const QString& sessionHandle)
{
    if (sessionHandle.isEmpty())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, sessionHandle,
                                                      QStringLiteral("org.freedesktop.portal.Session"),
                                                      QStringLiteral("Close"));
    bus().asyncCall(call);
}

uint version(const QString& interface)
{
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath,
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    call.setArguments({interface, QStringLiteral("version")});
    const QDBusReply<QDBusVariant> reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 3000);
    return reply.isValid() ? reply.value().variant().toUInt() : 0;
}

int gnomeShellMajor()
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.gnome.Shell"),
                                                      QStringLiteral("/org/gnome/Shell"),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    call.setArguments({QStringLiteral("org.gnome.Shell"), QStringLiteral("ShellVersion")});
    const QDBusReply<QDBusVariant> reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 2000);
    if (!reply.isValid())
        return 0;
    return reply.value().variant().toString().section(QLatin1Char('.'), 0, 0).toInt();
}

bool isKde(const DesktopSession::Info& session)
{
    return desktopNames(session).contains(QStringLiteral("KDE"), Qt::CaseInsensitive);
}

bool isGnome(const DesktopSession::Info& session)
{
    return desktopNames(session).contains(QStringLiteral("GNOME"), Qt::CaseInsensitive);
}

bool useGlobalShortcuts(const DesktopSession::Info& session, uint portalVersion, int gnomeShellMajor)
{
    if (session.kind != DesktopSession::Kind::Wayland || portalVersion == 0)
        return false;
    if (isKde(session))
        return session.compositor == DesktopSession::Compositor::KWin;
    if (isGnome(session))
        return session.compositor == DesktopSession::Compositor::Mutter && gnomeShellMajor >= 48;
    return false;
}

bool useRemoteDesktop(const DesktopSession::Info& session, uint portalVersion)
{
    if (session.kind != DesktopSession::Kind::Wayland || portalVersion == 0 || session.virtualKeyboard)
        return false;
    return (isKde(session) && session.compositor == DesktopSession::Compositor::KWin)
        || (isGnome(session) && session.compositor == DesktopSession::Compositor::Mutter);
}

void amendPaths(DesktopSession::Paths& paths)
{
    if (PortalHotKeyService::active())
        paths.hotKeys = QStringLiteral("desktop portal (global shortcuts)");
    if (RemoteDesktopKeyEvents::active())
        paths.typing = QStringLiteral("desktop portal (remote desktop)");
}

} // namespace DesktopPortal

#include "DesktopPortal.moc"
