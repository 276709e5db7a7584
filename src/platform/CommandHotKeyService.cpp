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

namespace {

struct Named {
    const char* word;
    quint32 id;
};
// The words of the shortcuts in the actions; the dictation shortcut has
// the bare strokes.
constexpr Named shortcutWords[] = {
    {"ask", CommandHotKeyService::askId},
    {"translate", CommandHotKeyService::translateId},
    {"paste-last", CommandHotKeyService::pasteLastId},
    {"style", CommandHotKeyService::styleId},
    {"cancel", CommandHotKeyService::cancelId},
};

const char* strokeWord(CommandHotKeyService::Stroke stroke)
{
    switch (stroke) {
    case CommandHotKeyService::Stroke::press: return "press";
    case CommandHotKeyService::Stroke::release: return "release";
    case CommandHotKeyService::Stroke::toggle: return "toggle";
    }
    return "";
}

} // namespace

bool CommandHotKeyService::holds(quint32 id)
{
    return id == dictationId || id == askId || id == translateId;
}

std::optional<CommandHotKeyService::Command> CommandHotKeyService::parse(const QString& action)
{
    for (const Stroke stroke : {Stroke::press, Stroke::release, Stroke::toggle}) {
        if (action == QLatin1String(strokeWord(stroke)))
            return Command {dictationId, stroke};
    }
    for (const Named& n : shortcutWords) {
        const QLatin1String word(n.word);
        if (!holds(n.id)) {
            if (action == word)
                return Command {n.id, Stroke::toggle};
            continue;
        }
        if (!action.startsWith(word) || action.size() <= word.size() || action.at(word.size()) != QLatin1Char('-'))
            continue;
        const QStringView rest = QStringView(action).mid(word.size() + 1);
        for (const Stroke stroke : {Stroke::press, Stroke::release, Stroke::toggle}) {
            if (rest == QLatin1String(strokeWord(stroke)))
                return Command {n.id, stroke};
        }
    }
    return std::nullopt;
}

QString CommandHotKeyService::action(quint32 id, Stroke stroke)
{
    if (id == dictationId)
        return QLatin1String(strokeWord(stroke));
    for (const Named& n : shortcutWords) {
        if (n.id != id)
            continue;
        if (!holds(id))
            return QLatin1String(n.word);
        return QLatin1String(n.word) + QLatin1Char('-') + QLatin1String(strokeWord(stroke));
    }
    return {};
}

QStringList CommandHotKeyService::actions()
{
    QStringList words;
    for (const quint32 id : {dictationId, askId, translateId, pasteLastId, styleId, cancelId}) {
        for (const Stroke stroke : {Stroke::press, Stroke::release, Stroke::toggle}) {
            const QString word = action(id, stroke);
            if (!words.contains(word))
                words.append(word);
        }
    }
    return words;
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

void CommandHotKeyService::deliver(quint32 id, Event event)
{
    if (suspended_)
        return;
    // The newest registration of the shortcut hears it. A copy: a handler
    // may register the key anew.
    const QHash<quint64, Registration> now = registrations_;
    quint64 newest = 0;
    for (auto it = now.begin(); it != now.end(); ++it) {
        if (it->id == id && it.key() > newest)
            newest = it.key();
    }
    if (newest && now[newest].handler)
        now[newest].handler(event);
    else if (const auto tap = withoutKeys_.value(id); !newest && tap && event == Event::Pressed)
        tap();
}

void CommandHotKeyService::setWithoutKeys(quint32 id, std::function<void()> tap)
{
    withoutKeys_.insert(id, std::move(tap));
}

void CommandHotKeyService::receive(const Command& command)
{
    // Another key went down: sway sends no release for the keys held
    // before it, and they stop repeating. Their next press is a new one.
    if (command.stroke != Stroke::release) {
        for (auto it = keys_.begin(); it != keys_.end(); ++it) {
            if (it.key() != command.id && it->down)
                it->stale = true;
        }
    }
    const bool first = !keys_.contains(command.id);
    Keys& keys = keys_[command.id];
    if (first)
        Q_EMIT commandHeard(command.id); // before it is delivered: its registration may be made anew
    switch (command.stroke) {
    case Stroke::press:
        if (keys.down && !keys.stale && keys.repeating()) {
            keys.lastPress.restart();
            return;
        }
        keys.lastPress.start();
        keys.stale = false;
        // The two commands of a quick tap run as two processes at once, and
        // the release can arrive first: the press then ends at once, as a tap.
        if (!keys.down && keys.earlyRelease.isValid() && keys.earlyRelease.elapsed() < earlyReleaseMs) {
            keys.earlyRelease.invalidate();
            deliver(command.id, Event::Pressed);
            deliver(command.id, Event::Released);
            return;
        }
        keys.down = true;
        deliver(command.id, Event::Pressed);
        return;
    case Stroke::release:
        if (!keys.down) {
            keys.earlyRelease.start();
            return;
        }
        keys.down = false;
        keys.stale = false;
        deliver(command.id, Event::Released);
        return;
    case Stroke::toggle:
        keys.earlyRelease.invalidate();
        // While held: lets go.
        if (!keys.down)
            deliver(command.id, Event::Pressed);
        keys.down = false;
        keys.stale = false;
        deliver(command.id, Event::Released);
        return;
    }
}

void CommandHotKeyService::letGoOfHeldKeys()
{
    // A key still repeating is held right now: its repeats stay repeats.
    for (Keys& keys : keys_) {
        if (keys.down && !keys.repeating())
            keys.stale = true;
    }
}

void CommandHotKeyService::Press()
{
    receive({dictationId, Stroke::press});
}

void CommandHotKeyService::Release()
{
    receive({dictationId, Stroke::release});
}

void CommandHotKeyService::Toggle()
{
    receive({dictationId, Stroke::toggle});
}

void CommandHotKeyService::Shortcut(const QString& action)
{
    const std::optional<Command> command = parse(action);
    if (!command) {
        if (calledFromDBus())
            sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("no shortcut action %1").arg(action));
        return;
    }
    receive(*command);
}
