#include "app/HotKeyCommand.h"

#include "platform/CommandHotKeyService.h"
#include "platform/PlatformWording.h"
#include "platform/X11HotKeyService.h"
#include "platform/portal/DesktopPortal.h"
#include "platform/portal/PortalHotKeyService.h"
#include "platform/portal/RemoteDesktopKeyEvents.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>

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

} // namespace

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

int forward(const QString& action, QString* why)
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
    const QDBusMessage call = QDBusMessage::createMethodCall(CommandHotKeyService::busName(),
        CommandHotKeyService::objectPath(), CommandHotKeyService::interfaceName(), method);
    const QDBusMessage reply = bus.call(call, QDBus::Block, 3000);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        *why = QStringLiteral("Vocelle is not running (%1)").arg(reply.errorMessage());
        return 1;
    }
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
