#include "app/HotKeyCommand.h"
#include "storage/ProgramFile.h"

#include "app/HotKeyFormat.h"
#include "app/SingleInstance.h"
#include "storage/Config.h"

#include "platform/CommandHotKeyService.h"
#include "platform/PlatformWording.h"
#include "platform/X11HotKeyService.h"
#include "platform/portal/DesktopPortal.h"
#include "platform/portal/PortalHotKeyService.h"
#include "platform/portal/RemoteDesktopKeyEvents.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QLocale>
#include <QLockFile>
#include <QProcess>
#include <QHash>

#include <csignal>

#include <X11/X.h>
#include <X11/Xlib.h>

namespace HotKeyCommand {

namespace {

// The modifier masks of the settings file.
constexpr quint32 commandMask = 256;
constexpr quint32 shiftMask = 512;
constexpr quint32 optionMask = 2048;
constexpr quint32 controlMask = 4096;

QString quotedForShell(const QString& word)
{
    static const QString plain = QStringLiteral(
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._-+,:=@");
    if (!word.isEmpty() && std::all_of(word.begin(), word.end(), [](QChar c) { return plain.contains(c); }))
        return word;
    QString quoted = word;
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// What sway's default configuration binds to keys with its Mod4 ($mod):
// a binding of ours on the same keys silently takes over from it.
const QHash<QString, QString>& swayDefaultBindings()
{
    static const QHash<QString, QString> bindings = [] {
        QHash<QString, QString> b {
            {QStringLiteral("Mod4+Return"), QStringLiteral("open a terminal")},
            {QStringLiteral("Mod4+Shift+q"), QStringLiteral("close the window")},
            {QStringLiteral("Mod4+d"), QStringLiteral("the launcher")},
            {QStringLiteral("Mod4+Shift+c"), QStringLiteral("reload")},
            {QStringLiteral("Mod4+Shift+e"), QStringLiteral("exit")},
            {QStringLiteral("Mod4+b"), QStringLiteral("splith")},
            {QStringLiteral("Mod4+v"), QStringLiteral("splitv")},
            {QStringLiteral("Mod4+s"), QStringLiteral("layout stacking")},
            {QStringLiteral("Mod4+w"), QStringLiteral("layout tabbed")},
            {QStringLiteral("Mod4+e"), QStringLiteral("layout toggle split")},
            {QStringLiteral("Mod4+f"), QStringLiteral("fullscreen")},
            {QStringLiteral("Mod4+Shift+space"), QStringLiteral("floating toggle")},
            {QStringLiteral("Mod4+space"), QStringLiteral("focus mode_toggle")},
            {QStringLiteral("Mod4+a"), QStringLiteral("focus parent")},
            {QStringLiteral("Mod4+Shift+minus"), QStringLiteral("move scratchpad")},
            {QStringLiteral("Mod4+minus"), QStringLiteral("scratchpad show")},
            {QStringLiteral("Mod4+r"), QStringLiteral("resize mode")},
        };
        for (const char* k : {"h", "j", "k", "l", "Left", "Down", "Up", "Right"}) {
            b.insert(QStringLiteral("Mod4+") + QLatin1String(k), QStringLiteral("focus"));
            b.insert(QStringLiteral("Mod4+Shift+") + QLatin1String(k), QStringLiteral("move"));
        }
        for (int n = 0; n <= 9; ++n) {
            b.insert(QStringLiteral("Mod4+%1").arg(n), QStringLiteral("workspace %1").arg(n == 0 ? 10 : n));
            b.insert(QStringLiteral("Mod4+Shift+%1").arg(n), QStringLiteral("move container to workspace"));
        }
        return b;
    }();
    return bindings;
}

} // namespace

QString swayDefaultBinding(const QString& keys)
{
    return swayDefaultBindings().value(keys);
}

QString actionIn(const QStringList& arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (a == QLatin1String("--hotkey"))
            return i + 1 < arguments.size() ? arguments.at(i + 1) : QStringLiteral("?");
        if (a.startsWith(QLatin1String("--hotkey=")))
            return a.mid(9);
    }
    return {};
}

namespace {

constexpr const char* runsWithoutCommands
    = "Vocelle is running but does not take shortcut commands: it is an older version, or it started without the "
      "session bus. Quit it and start it again from your desktop.";

} // namespace

int forward(const QString& action, QString* why, const QString& program)
{
    using Service = CommandHotKeyService;
    const std::optional<Service::Command> command = Service::parse(action);
    if (!command) {
        *why = QStringLiteral("--hotkey takes %1").arg(Service::actions().join(QStringLiteral(", ")));
        return 2;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        *why = QStringLiteral("the session bus cannot be reached");
        return 1;
    }
    // The dictation shortcut by the methods every version takes.
    static const QHash<QString, QString> dictation = {
        {QStringLiteral("press"), QStringLiteral("Press")},
        {QStringLiteral("release"), QStringLiteral("Release")},
        {QStringLiteral("toggle"), QStringLiteral("Toggle")},
    };
    const bool byName = command->id == Service::dictationId;
    QDBusMessage call = QDBusMessage::createMethodCall(Service::busName(), Service::objectPath(),
        Service::interfaceName(), byName ? dictation.value(action) : QStringLiteral("Shortcut"));
    if (!byName)
        call << action;
    // Not started by the bus: it would hand the key to a program that is
    // only starting, and in an environment of the bus's own.
    call.setAutoStartService(false);
    const QDBusMessage reply = bus.call(call, QDBus::Block, 3000);
    if (reply.type() != QDBusMessage::ErrorMessage)
        return 0;
    const QString error = reply.errorName();
    // The running program has the name but takes no commands (an older
    // version, which held the shortcut itself on X11).
    if (error == QLatin1String("org.freedesktop.DBus.Error.UnknownObject")
        || error == QLatin1String("org.freedesktop.DBus.Error.UnknownInterface")
        || error == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod")) {
        *why = QString::fromUtf8(runsWithoutCommands);
        return 1;
    }
    if (error != QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown")
        && error != QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner")) {
        *why = QStringLiteral("Vocelle did not take the shortcut (%1)").arg(reply.errorMessage());
        return 1;
    }
    return startProgram(action, why, program);
}

int startProgram(const QString& action, QString* why, const QString& program)
{
    // Already running without taking commands: it has no session bus, or
    // is an older version.
    QLockFile lock(SingleInstance().lockPath());
    qint64 pid = 0;
    QString host, app;
    if (lock.getLockInfo(&pid, &host, &app) && pid > 0 && ::kill(pid_t(pid), 0) == 0) {
        *why = QString::fromUtf8(runsWithoutCommands);
        return 1;
    }
    // The key's release after the press that starts it, or a cancel: nothing to do.
    const std::optional<CommandHotKeyService::Command> command = CommandHotKeyService::parse(action);
    if (command
        && (command->stroke == CommandHotKeyService::Stroke::release || command->id == CommandHotKeyService::cancelId))
        return 0;
    if (program.isEmpty() || !QProcess::startDetached(program, {})) {
        *why = QStringLiteral("Vocelle is not running and could not be started (%1).")
                   .arg(program.isEmpty() ? QStringLiteral("its program file is unknown") : program);
        return 1;
    }
    *why = QStringLiteral("Vocelle was not running: starting it now. Press the shortcut again to dictate once it is ready.");
    return 0;
}

QList<Binding> bindings(const Config& config)
{
    const struct {
        quint32 id;
        const char* name;
        qint64 code;
        qint64 modifiers;
    } rows[] = {
        {CommandHotKeyService::dictationId, "Dictate", config.hotKeyCode, config.hotKeyModifiers},
        {CommandHotKeyService::askId, "Ask AI", config.askHotKeyCode, config.askHotKeyModifiers},
        {CommandHotKeyService::translateId, "Translate", config.translateHotKeyCode, config.translateHotKeyModifiers},
        {CommandHotKeyService::pasteLastId, "Paste last dictation", config.pasteLastHotKeyCode,
         config.pasteLastHotKeyModifiers},
        {CommandHotKeyService::styleId, "Switch cleanup style", config.styleHotKeyCode, config.styleHotKeyModifiers},
    };
    const auto fits = [](qint64 v) { return v >= 0 && v <= 4294967295LL; };
    QList<Binding> out;
    for (const auto& r : rows) {
        if (fits(r.code) && fits(r.modifiers))
            out.append({r.id, QString::fromLatin1(r.name), quint32(r.code), quint32(r.modifiers)});
    }
    out.append({CommandHotKeyService::cancelId, QStringLiteral("Cancel"), cancelKeyCode, cancelModifiers});
    return out;
}

QString bindingKeys(quint32 keyCode, quint32 modifiers)
{
    const unsigned long sym = X11HotKeyService::keysymFor(keyCode);
    const char* name = sym ? XKeysymToString(KeySym(sym)) : nullptr;
    if (!name)
        return {};
    QStringList parts;
    if (modifiers & commandMask)
        parts << QStringLiteral("Mod4");
    if (modifiers & controlMask)
        parts << QStringLiteral("Ctrl");
    if (modifiers & optionMask)
        parts << QStringLiteral("Mod1");
    if (modifiers & shiftMask)
        parts << QStringLiteral("Shift");
    parts << QString::fromLatin1(name);
    return parts.join(QLatin1Char('+'));
}

QStringList swayBindings(const Binding& binding, const QString& program)
{
    using Service = CommandHotKeyService;
    const QString keys = bindingKeys(binding.keyCode, binding.modifiers);
    if (keys.isEmpty())
        return {};
    const QString line = QStringLiteral("bindsym %1 %2 exec %3 --hotkey %4");
    if (!Service::holds(binding.id))
        return {line.arg(QStringLiteral("--no-repeat"), keys, program, Service::action(binding.id, Service::Stroke::toggle))};
    return {line.arg(QStringLiteral("--no-repeat"), keys, program, Service::action(binding.id, Service::Stroke::press)),
            line.arg(QStringLiteral("--release"), keys, program, Service::action(binding.id, Service::Stroke::release))};
}

QString programForBindings()
{
    const QString path = ProgramFile::path();
    return quotedForShell(path.isEmpty() ? QStringLiteral("vocelle") : path);
}

namespace {

// A custom shortcut of the desktop: its name, its keys in the desktop's
// words and the command it runs on the press.
QString customShortcutLine(const Binding& binding, const QString& program, const DesktopSession::Info& session)
{
    return QStringLiteral("%1 (%2): %3 --hotkey %4")
        .arg(binding.name, HotKeyFormat::string(binding.keyCode, binding.modifiers, session), program,
             CommandHotKeyService::action(binding.id, CommandHotKeyService::Stroke::toggle));
}

// The compositor's bindings for every shortcut with a key name; none
// when the dictation shortcut has no name there.
std::optional<Setup> compositorSetup(const DesktopSession::Info& session, const QList<Binding>& shortcuts,
                                     const QString& program, ShownOn place)
{
    QStringList lines;
    QStringList clashes;
    bool dictation = false;
    for (const Binding& b : shortcuts) {
        const QStringList own = swayBindings(b, program);
        if (own.isEmpty())
            continue;
        dictation = dictation || b.id == CommandHotKeyService::dictationId;
        lines += own;
        const QString keys = bindingKeys(b.keyCode, b.modifiers);
        if (const QString taken = swayDefaultBinding(keys); !taken.isEmpty())
            clashes << QStringLiteral("%1 (%2)").arg(keys, taken);
    }
    if (!dictation)
        return std::nullopt;
    Setup setup;
    setup.needed = true;
    const QString compositor = session.desktopName.isEmpty() ? QStringLiteral("sway") : session.desktopName;
    setup.note = QString::fromUtf8(PlatformWording::shortcutBindingsNote).arg(compositor);
    if (!clashes.isEmpty()) {
        const bool one = clashes.size() == 1;
        const char* clash = place == ShownOn::settings
            ? (one ? PlatformWording::shortcutBindingClash : PlatformWording::shortcutBindingClashes)
            : (one ? PlatformWording::shortcutBindingClashFirstRun : PlatformWording::shortcutBindingClashesFirstRun);
        setup.note += QLatin1Char(' ') + QString::fromUtf8(clash).arg(QLocale().createSeparatedList(clashes));
    }
    setup.lines = lines.join(QLatin1Char('\n'));
    return setup;
}

} // namespace

Setup setupFor(const DesktopSession::Info& session, const QList<Binding>& shortcuts, const QString& program,
               ShownOn place)
{
    if (session.kind != DesktopSession::Kind::Wayland)
        return {};
    if (DesktopSession::usesCompositorBindings(session)) {
        if (std::optional<Setup> setup = compositorSetup(session, shortcuts, program, place))
            return *setup;
    }
    // A desktop's custom shortcut runs its command on the press alone.
    Setup setup;
    setup.needed = true;
    setup.tapOnly = true;
    setup.note = QString::fromUtf8(PlatformWording::shortcutToggleNote);
    QStringList lines;
    for (const Binding& b : shortcuts)
        lines << customShortcutLine(b, program, session);
    setup.lines = lines.join(QLatin1Char('\n'));
    return setup;
}

namespace {

// The desktop's global shortcuts, while the desktop lists ours as bound.
// Until it does (or when the user declined, or the binding failed), the
// custom shortcuts' commands reach us as elsewhere.
const PortalHotKeyService* holding(const PortalHotKeyService* portal)
{
    return portal && portal->bound() ? portal : nullptr;
}

} // namespace

Setup currentSetup(const Config& config, ShownOn place)
{
    const QList<Binding> shortcuts = bindings(config);
    // The desktop's global shortcuts hold the keys: only a key that cancels
    // is left to set up (Escape is not held there).
    if (const PortalHotKeyService* portal = holding(PortalHotKeyService::active())) {
        Setup setup;
        setup.tapOnly = !portal->reportsReleases();
        setup.note = QString::fromUtf8(PlatformWording::shortcutCancelNote);
        setup.lines = customShortcutLine(shortcuts.last(), programForBindings(), DesktopSession::current());
        return setup;
    }
    const DesktopSession::Info& session = DesktopSession::current();
    Setup setup = setupFor(session, shortcuts, programForBindings(), place);
    if (setup.needed && RemoteDesktopKeyEvents::active() && DesktopPortal::isGnome(session))
        setup.note += QLatin1Char(' ') + QString::fromUtf8(PlatformWording::remoteDesktopConsentNote);
    return setup;
}

KeyRoute routeFor(const DesktopSession::Info& session, const PortalHotKeyService* portal, bool commandHeard)
{
    if (session.kind != DesktopSession::Kind::Wayland)
        return KeyRoute::held;
    if (holding(portal))
        return KeyRoute::desktopShortcuts;
    return commandHeard ? KeyRoute::bindingsAdded : KeyRoute::bindingsToAdd;
}

KeyRoute currentRoute()
{
    const CommandHotKeyService* commands = CommandHotKeyService::published();
    return routeFor(DesktopSession::current(), PortalHotKeyService::active(), commands && commands->heardCommand());
}

} // namespace HotKeyCommand
