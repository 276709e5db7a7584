#include "platform/portal/PortalHotKeyService.h"


#include "platform/X11HotKeyService.h"
#include "platform/portal/DesktopPortal.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTimer>

#include <xkbcommon/xkbcommon.h>

Q_LOGGING_CATEGORY(portalHotKeyLog, "vocelle.hotkey.portal", QtInfoMsg)

namespace {

PortalHotKeyService* activeInstance = nullptr;

struct Shortcut {
    QString id;
    QVariantMap properties;
};
using Shortcuts = QList<Shortcut>;

QDBusArgument& operator<<(QDBusArgument& argument, const Shortcut& shortcut)
{
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, Shortcut& shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

QString description(quint32 id)
{
    switch (id) {
    case 1: return QStringLiteral("Dictate");
    case 3: return QStringLiteral("Ask");
    case 4: return QStringLiteral("Dictate and translate");
    case 5: return QStringLiteral("Paste the last dictation");
    case 6: return QStringLiteral("Switch the style");
    }
    return QStringLiteral("Shortcut %1").arg(id);
}

// The shortcuts of a portal answer or signal (a(sa{sv})).
Shortcuts shortcutsIn(const QVariant& value)
{
    Shortcuts shortcuts;
    if (value.canConvert<QDBusArgument>())
        value.value<QDBusArgument>() >> shortcuts;
    return shortcuts;
}

// The shortcut ids the portal's answer names (a(sa{sv}) in "shortcuts").
QStringList shortcutIdsIn(const QVariantMap& results)
{
    QStringList ids;
    for (const Shortcut& s : shortcutsIn(results.value(QStringLiteral("shortcuts"))))
        ids << s.id;
    return ids;
}

// Whether the portal's answer lists every shortcut wanted.
bool listsAll(const QVariantMap& results, const QMap<QString, QString>& wanted)
{
    const QStringList listed = shortcutIdsIn(results);
    return std::all_of(wanted.keyBegin(), wanted.keyEnd(), [&](const QString& id) { return listed.contains(id); });
}

} // namespace

Q_DECLARE_METATYPE(Shortcut)
Q_DECLARE_METATYPE(Shortcuts)

PortalHotKeyService* PortalHotKeyService::active()
{
    return activeInstance;
}

PortalHotKeyService::PortalHotKeyService(std::shared_ptr<HotKeyService> commands, QObject* parent)
    : QObject(parent)
    , commands_(std::move(commands))
{
    qDBusRegisterMetaType<Shortcut>();
    qDBusRegisterMetaType<Shortcuts>();
    activeInstance = this;
    QDBusConnection bus = DesktopPortal::bus();
    const QString iface = DesktopPortal::globalShortcutsInterface();
    const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
    const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
    bus.connect(service, path, iface, QStringLiteral("Activated"), this, SLOT(onActivated(QDBusMessage)));
    bus.connect(service, path, iface, QStringLiteral("Deactivated"), this, SLOT(onDeactivated(QDBusMessage)));
    bus.connect(service, path, iface, QStringLiteral("ShortcutsChanged"), this,
                SLOT(onShortcutsChanged(QDBusMessage)));
}

PortalHotKeyService::~PortalHotKeyService()
{
    if (activeInstance == this)
        activeInstance = nullptr;
    DesktopPortal::closeSession(session_);
}

QString PortalHotKeyService::shortcutId(quint32 id)
{
    switch (id) {
    case 1: return QStringLiteral("dictate");
    case 3: return QStringLiteral("ask");
    case 4: return QStringLiteral("translate");
    case 5: return QStringLiteral("paste-last");
    case 6: return QStringLiteral("style");
    }
    return QStringLiteral("shortcut-%1").arg(id);
}

bool PortalHotKeyService::lasting(quint32 id)
{
    // The cancel key (Escape) is held only while a dictation runs: the
    // desktop would take it from every other program, and each new set of
    // shortcuts makes a new session. It is left to the pill and the windows.
    return id != 2;
}

QString PortalHotKeyService::trigger(quint32 keyCode, quint32 modifiers)
{
    const unsigned long keysym = X11HotKeyService::keysymFor(keyCode);
    if (keysym == 0)
        return {};
    char name[64];
    if (xkb_keysym_get_name(xkb_keysym_t(keysym), name, sizeof name) <= 0)
        return {};
    QStringList parts;
    if (modifiers & 4096)
        parts << QStringLiteral("CTRL");
    if (modifiers & 2048)
        parts << QStringLiteral("ALT");
    if (modifiers & 512)
        parts << QStringLiteral("SHIFT");
    if (modifiers & 256)
        parts << QStringLiteral("LOGO");
    parts << QString::fromLatin1(name);
    return parts.join(QLatin1Char('+'));
}

quint64 PortalHotKeyService::registerKey(quint32 id, quint32 keyCode, quint32 modifiers, Handler handler)
{
    const QString suggested = trigger(keyCode, modifiers);
    if (suggested.isEmpty())
        return 0;
    const quint64 handle = ++next_;
    const quint64 command = commands_ ? commands_->registerKey(id, keyCode, modifiers, handler) : 0;
    registrations_.insert(handle, {id, suggested, std::move(handler), command});
    scheduleSync();
    return handle;
}

void PortalHotKeyService::unregisterKey(quint64 handle)
{
    const auto it = registrations_.constFind(handle);
    if (it == registrations_.cend())
        return;
    if (commands_ && it->commandHandle)
        commands_->unregisterKey(it->commandHandle);
    registrations_.erase(it);
    scheduleSync();
}

void PortalHotKeyService::letGoOfHeldKeys()
{
    // A key that still repeats is held right now; one that stopped may have
    // lost its release. (Only at a take's end: a main thread busy for a
    // moment holds back the repeats too.)
    for (auto it = down_.begin(); it != down_.end();) {
        const QElapsedTimer& last = lastActivated_[*it];
        if (last.isValid() && last.elapsed() < repeatGapMs)
            ++it;
        else
            it = down_.erase(it);
    }
    if (commands_)
        commands_->letGoOfHeldKeys();
}

void PortalHotKeyService::setSuspended(bool suspended)
{
    suspended_ = suspended;
    if (commands_)
        commands_->setSuspended(suspended);
}

PortalHotKeyService::Wanted PortalHotKeyService::wanted() const
{
    // The newest registration of an id names its key.
    Wanted out;
    QList<quint64> handles = registrations_.keys();
    std::sort(handles.begin(), handles.end());
    for (const quint64 h : handles) {
        const Registration& r = registrations_[h];
        if (lasting(r.id))
            out.insert(shortcutId(r.id), r.trigger);
    }
    return out;
}

void PortalHotKeyService::scheduleSync()
{
    // Registrations come in bursts (at start, and a new key before the old
    // one goes): the desktop hears the outcome once.
    if (syncScheduled_)
        return;
    syncScheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        syncScheduled_ = false;
        sync();
    });
}

void PortalHotKeyService::sync()
{
    if (syncing_)
        return;
    const Wanted now = wanted();
    if (!session_.isEmpty() && now == sessionShortcuts_)
        return;
    // The shortcuts changed: a new session carries them (the desktop takes
    // them when the session is made; the token keeps the user's bindings).
    if (!session_.isEmpty()) {
        DesktopPortal::closeSession(session_);
        session_.clear();
        if (std::exchange(bound_, false))
            Q_EMIT bindingChanged();
    }
    if (now.isEmpty())
        return;
    Shortcuts shortcuts;
    QHash<QString, quint32> ids;
    for (const Registration& r : std::as_const(registrations_))
        ids.insert(shortcutId(r.id), r.id);
    for (auto it = now.begin(); it != now.end(); ++it) {
        shortcuts.append({it.key(),
                          {{QStringLiteral("description"), description(ids.value(it.key()))},
                           {QStringLiteral("preferred_trigger"), it.value()}}});
    }
    syncing_ = true;
    qCDebug(portalHotKeyLog) << "binding" << now;
    // Some desktops (KDE Plasma 5) register only the shortcuts given when
    // the session is made, others only those bound after: both get them.
    const QVariantMap options {{QStringLiteral("session_handle_token"), QString::fromLatin1(sessionToken)},
                               {QStringLiteral("shortcuts"), QVariant::fromValue(shortcuts)}};
    DesktopPortal::request(this, DesktopPortal::globalShortcutsInterface(), QStringLiteral("CreateSession"), {options},
                           [this, now, shortcuts](uint response, const QVariantMap& results) {
        const QString session = results.value(QStringLiteral("session_handle")).toString();
        if (response != DesktopPortal::success || session.isEmpty()) {
            syncing_ = false;
            qCWarning(portalHotKeyLog) << "the desktop portal made no shortcut session, response" << response;
            Q_EMIT sessionReady(false);
            return;
        }
        session_ = session;
        sessionShortcuts_ = now;
        noteTriggers(results.value(QStringLiteral("shortcuts")));
        const auto done = [this](bool ok) {
            syncing_ = false;
            bound_ = ok;
            qCInfo(portalHotKeyLog).noquote()
                << QStringLiteral("hotkey: portal shortcuts %1").arg(ok ? QStringLiteral("bound") : QStringLiteral("not bound"));
            Q_EMIT sessionReady(ok);
            Q_EMIT bindingChanged();
            // Registrations that changed meanwhile.
            scheduleSync();
        };
        // A desktop that took them with the session lists them already:
        // binding them again would open its shortcut settings.
        if (listsAll(results, now)) {
            done(true);
            return;
        }
        const QVariant sessionPath = QVariant::fromValue(QDBusObjectPath(session));
        DesktopPortal::request(this, DesktopPortal::globalShortcutsInterface(), QStringLiteral("BindShortcuts"),
                               {sessionPath, QVariant::fromValue(shortcuts), QString(), QVariantMap()},
                               [this, done, now, sessionPath](uint response, const QVariantMap& bound) {
            // What counts is whether the desktop lists them now: GNOME 48
            // answers 2 once the user has added them in its dialog.
            qCDebug(portalHotKeyLog) << "bind answered" << response;
            noteTriggers(bound.value(QStringLiteral("shortcuts")));
            if (listsAll(bound, now)) {
                done(true);
                return;
            }
            DesktopPortal::request(this, DesktopPortal::globalShortcutsInterface(), QStringLiteral("ListShortcuts"),
                                   {sessionPath, QVariantMap()},
                                   [this, done, now](uint, const QVariantMap& listed) {
                noteTriggers(listed.value(QStringLiteral("shortcuts")));
                done(listsAll(listed, now));
            });
        });
    });
}

void PortalHotKeyService::deliver(const QString& shortcut, Event event)
{
    if (suspended_)
        return;
    // A copy: a handler may register the key anew.
    const QHash<quint64, Registration> now = registrations_;
    quint64 newest = 0;
    for (auto it = now.begin(); it != now.end(); ++it) {
        if (shortcutId(it->id) == shortcut && it.key() > newest)
            newest = it.key();
    }
    if (newest && now[newest].handler)
        now[newest].handler(event);
}

void PortalHotKeyService::setRepeatsPresses(bool repeats)
{
    repeatsPresses_ = repeats;
    reportsReleases_ = repeats;
}

void PortalHotKeyService::activated(const QString& shortcut)
{
    lastActivated_[shortcut].start();
    if (down_.contains(shortcut)) {
        if (repeatsPresses_)
            return; // the desktop's key repeat
        // No release came for the last press: this desktop reports none.
        if (reportsReleases_) {
            reportsReleases_ = false;
            Q_EMIT bindingChanged();
        }
    }
    down_.insert(shortcut);
    deliver(shortcut, Event::Pressed);
}

void PortalHotKeyService::deactivated(const QString& shortcut)
{
    if (!down_.remove(shortcut))
        return;
    if (!reportsReleases_) {
        reportsReleases_ = true;
        Q_EMIT bindingChanged();
    }
    deliver(shortcut, Event::Released);
}

void PortalHotKeyService::noteTriggers(const QVariant& shortcuts)
{
    bool changed = false;
    for (const Shortcut& s : shortcutsIn(shortcuts)) {
        const QString described = s.properties.value(QStringLiteral("trigger_description")).toString().trimmed();
        if (triggers_.value(s.id) != described) {
            triggers_.insert(s.id, described);
            changed = true;
        }
    }
    if (changed) {
        qCInfo(portalHotKeyLog).noquote() << QStringLiteral("hotkey: the desktop's keys: %1").arg(
            QStringList(triggers_.begin(), triggers_.end()).join(QStringLiteral(", ")));
        Q_EMIT triggersChanged();
    }
}

void PortalHotKeyService::onShortcutsChanged(const QDBusMessage& message)
{
    const QVariantList args = message.arguments();
    if (args.size() < 2 || session_.isEmpty() || args[0].value<QDBusObjectPath>().path() != session_)
        return;
    noteTriggers(args[1]);
}

QString PortalHotKeyService::triggerFor(quint32 keyCode, quint32 modifiers) const
{
    if (session_.isEmpty())
        return {};
    const QString suggested = trigger(keyCode, modifiers);
    for (const Registration& r : registrations_) {
        if (r.trigger == suggested)
            return triggers_.value(shortcutId(r.id));
    }
    return {};
}

// The session and shortcut id of an Activated or Deactivated signal; an
// empty id when the signal is another session's.
QString PortalHotKeyService::ourShortcut(const QDBusMessage& message) const
{
    const QVariantList args = message.arguments();
    if (args.size() < 2 || args[0].value<QDBusObjectPath>().path() != session_ || session_.isEmpty())
        return {};
    return args[1].toString();
}

void PortalHotKeyService::onActivated(const QDBusMessage& message)
{
    if (const QString shortcut = ourShortcut(message); !shortcut.isEmpty())
        activated(shortcut);
}

void PortalHotKeyService::onDeactivated(const QDBusMessage& message)
{
    if (const QString shortcut = ourShortcut(message); !shortcut.isEmpty())
        deactivated(shortcut);
}
