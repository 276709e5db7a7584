#include "platform/DesktopSession.h"

#include "platform/wayland/WaylandConnection.h"

namespace DesktopSession {

Kind kindFromEnvironment(const QString& waylandDisplay, const QString& sessionType, const QString& display)
{
    if (!waylandDisplay.isEmpty() || sessionType.compare(QLatin1String("wayland"), Qt::CaseInsensitive) == 0)
        return Kind::Wayland;
    if (!display.isEmpty())
        return Kind::X11;
    return Kind::None;
}

Kind kindFromEnvironment()
{
    return kindFromEnvironment(qEnvironmentVariable("WAYLAND_DISPLAY"), qEnvironmentVariable("XDG_SESSION_TYPE"),
                               qEnvironmentVariable("DISPLAY"));
}

Compositor compositorFromGlobals(const QStringList& interfaces, const QString& desktopName, bool swaySocket)
{
    const auto has = [&](const char* name) { return interfaces.contains(QLatin1String(name)); };
    // Globals only one of them offers. sway and other wlroots compositors
    // offer some org_kde_ ones too (idle, server-side decorations), and KWin
    // some zwlr_ ones (layer shell, data control).
    if (has("org_kde_plasma_shell") || has("org_kde_plasma_virtual_desktop_management")
        || has("kde_output_device_v2") || has("org_kde_kwin_outputdevice"))
        return Compositor::KWin;
    if (has("gtk_shell1"))
        return Compositor::Mutter;
    if (has("zwlr_foreign_toplevel_manager_v1") || has("zwlr_virtual_pointer_manager_v1")
        || has("zwlr_output_manager_v1") || has("zwlr_screencopy_manager_v1"))
        return Compositor::Wlroots;
    // Nothing telling: the session's own word.
    const QStringList names = desktopName.toLower().split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (swaySocket || names.contains(QLatin1String("sway")) || names.contains(QLatin1String("hyprland"))
        || names.contains(QLatin1String("wlroots")) || names.contains(QLatin1String("river")))
        return Compositor::Wlroots;
    if (names.contains(QLatin1String("kde")))
        return Compositor::KWin;
    if (names.contains(QLatin1String("gnome")))
        return Compositor::Mutter;
    if (has("zwlr_layer_shell_v1") || has("zwlr_data_control_manager_v1") || has("zwp_virtual_keyboard_manager_v1"))
        return Compositor::Wlroots;
    return Compositor::Unknown;
}

Info describe(Kind kind, const QStringList& interfaces, const QString& desktopName, bool swaySocket)
{
    Info info;
    info.kind = kind;
    info.desktopName = desktopName;
    if (kind != Kind::Wayland)
        return info;
    info.compositor = compositorFromGlobals(interfaces, desktopName, swaySocket);
    info.layerShell = interfaces.contains(QLatin1String("zwlr_layer_shell_v1"));
    info.dataControl = interfaces.contains(QLatin1String("zwlr_data_control_manager_v1"));
    info.virtualKeyboard = interfaces.contains(QLatin1String("zwp_virtual_keyboard_manager_v1"));
    info.foreignToplevel = interfaces.contains(QLatin1String("zwlr_foreign_toplevel_manager_v1"));
    return info;
}

const Info& current()
{
    static const Info info = [] {
        const Kind kind = kindFromEnvironment();
        QStringList interfaces;
        if (kind == Kind::Wayland) {
            if (WaylandConnection* connection = WaylandConnection::shared())
                interfaces = connection->interfaceNames();
        }
        return describe(kind, interfaces, qEnvironmentVariable("XDG_CURRENT_DESKTOP"),
                        !qEnvironmentVariableIsEmpty("SWAYSOCK"));
    }();
    return info;
}

QString kindName(Kind kind)
{
    switch (kind) {
    case Kind::X11:
        return QStringLiteral("X11");
    case Kind::Wayland:
        return QStringLiteral("Wayland");
    case Kind::None:
        break;
    }
    return QStringLiteral("none");
}

QString compositorName(const Info& info)
{
    if (info.kind == Kind::X11)
        return info.desktopName.isEmpty() ? QStringLiteral("X11 window manager") : info.desktopName;
    const QString desktop = info.desktopName.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(info.desktopName);
    switch (info.compositor) {
    case Compositor::KWin:
        return QStringLiteral("KWin") + desktop;
    case Compositor::Mutter:
        return QStringLiteral("Mutter") + desktop;
    case Compositor::Wlroots:
        return QStringLiteral("wlroots") + desktop;
    case Compositor::Unknown:
        break;
    }
    return info.desktopName.isEmpty() ? QStringLiteral("unknown") : info.desktopName;
}

Paths paths(const Info& info, bool sessionBus)
{
    Paths p;
    // The commands reach the running program over the session bus.
    const QString commands = sessionBus
        ? QStringLiteral("desktop shortcut commands (vocelle --hotkey)")
        : QStringLiteral("no desktop shortcut commands (vocelle --hotkey needs the session bus)");
    if (info.kind != Kind::Wayland) {
        p.hotKeys = QStringLiteral("X11 key grab, and ") + commands;
        p.typing = QStringLiteral("XTest");
        p.clipboard = QStringLiteral("X11 selection");
        p.pill = QStringLiteral("override-redirect window");
        p.frontmostApp = QStringLiteral("EWMH active window");
        return p;
    }
    if (!sessionBus)
        p.hotKeys = QStringLiteral("none: ") + commands;
    else if (usesCompositorBindings(info))
        p.hotKeys = QStringLiteral("compositor binding (vocelle --hotkey)");
    else
        p.hotKeys = commands;
    p.typing = info.virtualKeyboard ? QStringLiteral("virtual keyboard") : QStringLiteral("none");
    p.clipboard = info.dataControl ? QStringLiteral("data control")
                                   : QStringLiteral("the pill's process on Xwayland; without an X server, Qt clipboard "
                                                    "(only while a Vocelle window has the focus)");
    p.pill = info.layerShell ? QStringLiteral("layer surface (overlay)")
                             : QStringLiteral("override-redirect window of its own process on Xwayland; without an X "
                                              "server, notifications");
    p.frontmostApp = info.foreignToplevel ? QStringLiteral("AT-SPI and the toplevel list") : QStringLiteral("AT-SPI");
    return p;
}

bool usesCompositorBindings(const Info& info)
{
    return info.kind == Kind::Wayland && info.compositor == Compositor::Wlroots;
}

} // namespace DesktopSession
