#include "platform/CommandHotKeyService.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

namespace {

CommandHotKeyService* publishedInstance = nullptr;

} // namespace

CommandHotKeyService* CommandHotKeyService::published()
{
    return publishedInstance;
}

CommandHotKeyService::CommandHotKeyService(QObject* parent)
    : QObject(parent)
{
}

CommandHotKeyService::~CommandHotKeyService()
{
    if (publishedInstance == this)
        publishedInstance = nullptr;
    if (published_) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.unregisterObject(objectPath());
        bus.unregisterService(busName());
    }
}

QString CommandHotKeyService::busName()
{
    return QStringLiteral(VOCELLE_APP_ID);
}

QString CommandHotKeyService::objectPath()
{
    return QStringLiteral("/HotKey");
}

QString CommandHotKeyService::interfaceName()
{
    return QStringLiteral("app.vocelle.Vocelle.HotKey");
}

bool CommandHotKeyService::publish()
{
    if (published_)
        return true;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    if (!bus.registerObject(objectPath(), this, QDBusConnection::ExportScriptableSlots))
        return false;
    if (!bus.registerService(busName())) {
        bus.unregisterObject(objectPath());
        return false;
    }
    published_ = true;
    publishedInstance = this;
    return true;
}

quint64 CommandHotKeyService::registerKey(quint32 id, quint32 keyCode, quint32 modifiers, Handler handler)
{
    Q_UNUSED(keyCode);
    Q_UNUSED(modifiers);
    // The desktop holds the key itself: the registration only says who
    // hears the commands.
    const quint64 handle = ++next_;
    registrations_.insert(handle, {id, std::move(handler)});
    return handle;
}

void CommandHotKeyService::unregisterKey(quint64 handle)
{
    registrations_.remove(handle);
}

void CommandHotKeyService::deliver(Event event)
{
    if (!heard_) {
        heard_ = true;
        Q_EMIT commandHeard();
    }
    if (suspended_)
        return;
    // A copy: a handler may register the key anew.
    const QHash<quint64, Registration> now = registrations_;
    for (const Registration& r : now) {
        if (r.id == dictationId && r.handler)
            r.handler(event);
    }
}

void CommandHotKeyService::Press()
{
    if (down_)
        return;
    // The two commands of a quick tap run as two processes at once, and the
    // release can arrive first: the press then ends at once, as a tap.
    if (earlyRelease_.isValid() && earlyRelease_.elapsed() < earlyReleaseMs) {
        earlyRelease_.invalidate();
        deliver(Event::Pressed);
        deliver(Event::Released);
        return;
    }
    down_ = true;
    deliver(Event::Pressed);
}

void CommandHotKeyService::Release()
{
    if (!down_) {
        earlyRelease_.start();
        return;
    }
    down_ = false;
    deliver(Event::Released);
}

void CommandHotKeyService::Toggle()
{
    earlyRelease_.invalidate();
    if (down_) {
        Release();
        return;
    }
    Press();
    Release();
}
