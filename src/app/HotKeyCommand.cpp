#include "app/HotKeyCommand.h"

#include "app/SingleInstance.h"

#include "platform/CommandHotKeyService.h"
#include "platform/PlatformWording.h"
#include "platform/X11HotKeyService.h"
#include "platform/portal/DesktopPortal.h"
#include "platform/portal/PortalHotKeyService.h"
#include "platform/portal/RemoteDesktopKeyEvents.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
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
    = "Vocelle is running but does not take the shortcut from commands here: on X11 it holds the shortcut itself.";

} // namespace

int forward(const QString& action, QString* why, const QString& program)
{
    static const QHash<QString, QString> methods = {
        {QStringLiteral("press"), QStringLiteral("Press")},
        {QStringLiteral("release"), QStringLiteral("Release")},
        {QStringLiteral("toggle"), QStringLiteral("Toggle")},
    };
    const QString method = methods.value(action);
    if (method.isEmpty()) {
        *why = QStringLiteral("--hotkey takes press, release or toggle");
        return 2;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        *why = QStringLiteral("the session bus cannot be reached");
        return 1;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(CommandHotKeyService::busName(),
        CommandHotKeyService::objectPath(), CommandHotKeyService::interfaceName(), method);
    // Not started by the bus: it would hand the key to a program that is
    // only starting, and in an environment of the bus's own.
    call.setAutoStartService(false);
    const QDBusMessage reply = bus.call(call, QDBus::Block, 3000);
    if (reply.type() != QDBusMessage::ErrorMessage)
        return 0;
    const QString error = reply.errorName();
    // The running program has the name but takes no commands: it holds the
    // shortcut itself (X11).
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
    // Already running without taking commands: an X11 session, where it
    // holds the shortcut itself.
    QLockFile lock(SingleInstance().lockPath());
    qint64 pid = 0;
    QString host, app;
    if (lock.getLockInfo(&pid, &host, &app) && pid > 0 && ::kill(pid_t(pid), 0) == 0) {
        *why = QString::fromUtf8(runsWithoutCommands);
        return 1;
    }
    // The key's release after the press that starts it: nothing to do.
    if (action == QLatin1String("release"))
        return 0;
    if (program.isEmpty() || !QProcess::startDetached(program, {})) {
        *why = QStringLiteral("Vocelle is not running and could not be started (%1).")
                   .arg(program.isEmpty() ? QStringLiteral("its program file is unknown") : program);
        return 1;
    }
    *why = QStringLiteral("Vocelle was not running: starting it now. Press the shortcut again to dictate once it is ready.");
    return 0;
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

QStringList swayBindings(quint32 keyCode, quint32 modifiers, const QString& program)
{
    const QString keys = bindingKeys(keyCode, modifiers);
    if (keys.isEmpty())
        return {};
    return {QStringLiteral("bindsym --no-repeat %1 exec %2 --hotkey press").arg(keys, program),
            QStringLiteral("bindsym --release %1 exec %2 --hotkey release").arg(keys, program)};
}

QString programForBindings()
{
    const QString path = QCoreApplication::applicationFilePath();
    return quotedForShell(path.isEmpty() ? QStringLiteral("vocelle") : path);
}

Setup setupFor(const DesktopSession::Info& session, quint32 keyCode, quint32 modifiers, const QString& program)
{
    Setup setup;
    if (session.kind != DesktopSession::Kind::Wayland)
        return setup;
    setup.needed = true;
    if (DesktopSession::usesCompositorBindings(session)) {
        const QStringList lines = swayBindings(keyCode, modifiers, program);
        if (!lines.isEmpty()) {
            const QString compositor = session.desktopName.isEmpty() ? QStringLiteral("sway") : session.desktopName;
            setup.note = QString::fromUtf8(PlatformWording::shortcutBindingsNote).arg(compositor);
            const QString keys = bindingKeys(keyCode, modifiers);
            if (const QString taken = swayDefaultBinding(keys); !taken.isEmpty()) {
                setup.note += QLatin1Char(' ')
                    + QString::fromUtf8(PlatformWording::shortcutBindingClash).arg(keys, taken);
            }
            setup.lines = lines.join(QLatin1Char('\n'));
            return setup;
        }
    }
    // A desktop's custom shortcut runs its command on the press alone.
    setup.tapOnly = true;
    setup.note = QString::fromUtf8(PlatformWording::shortcutToggleNote);
    setup.lines = program + QStringLiteral(" --hotkey toggle");
    return setup;
}

Setup currentSetup(quint32 keyCode, quint32 modifiers)
{
    // The desktop's global shortcuts hold the key: nothing to set up. Until
    // it lists them (or when the user declined), the custom shortcut's
    // command reaches us as elsewhere.
    if (const PortalHotKeyService* portal = PortalHotKeyService::active(); portal && portal->bound()) {
        Setup setup;
        setup.tapOnly = !portal->reportsReleases();
        return setup;
    }
    const DesktopSession::Info& session = DesktopSession::current();
    Setup setup = setupFor(session, keyCode, modifiers, programForBindings());
    if (setup.needed && RemoteDesktopKeyEvents::active() && DesktopPortal::isGnome(session))
        setup.note += QLatin1Char(' ') + QString::fromUtf8(PlatformWording::remoteDesktopConsentNote);
    return setup;
}

} // namespace HotKeyCommand
