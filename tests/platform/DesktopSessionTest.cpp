#include "platform/DesktopSession.h"

#include <gtest/gtest.h>

using namespace DesktopSession;

TEST(DesktopSession, KindFromEnvironment)
{
    struct Case {
        const char* wayland;
        const char* type;
        const char* display;
        Kind kind;
    };
    const Case cases[] = {
        {"wayland-0", "wayland", ":0", Kind::Wayland}, // XWayland's display does not make it X11
        {"wayland-0", "", "", Kind::Wayland},
        {"", "wayland", ":0", Kind::Wayland},
        {"", "WAYLAND", "", Kind::Wayland},
        {"", "x11", ":0", Kind::X11},
        {"", "", ":1", Kind::X11},
        {"", "tty", "", Kind::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.wayland) + "|" + c.type + "|" + c.display);
        EXPECT_EQ(kindFromEnvironment(QString::fromLatin1(c.wayland), QString::fromLatin1(c.type),
                                      QString::fromLatin1(c.display)),
                  c.kind);
    }
}

// What the compositors advertise (abridged), as seen on Debian 12.
TEST(DesktopSession, CompositorFromItsGlobals)
{
    const QStringList sway {"wl_compositor", "wl_shm", "wl_seat", "xdg_wm_base", "zwlr_layer_shell_v1",
                            "zwlr_data_control_manager_v1", "zwp_virtual_keyboard_manager_v1",
                            "zwlr_foreign_toplevel_manager_v1", "zwp_primary_selection_device_manager_v1"};
    const QStringList kwin {"wl_compositor", "wl_shm", "wl_seat", "xdg_wm_base", "org_kde_plasma_shell",
                            "org_kde_kwin_idle", "zwlr_layer_shell_v1", "zwlr_data_control_manager_v1"};
    const QStringList mutter {"wl_compositor", "wl_shm", "wl_seat", "xdg_wm_base", "gtk_shell1",
                              "gtk_primary_selection_device_manager", "zwp_primary_selection_device_manager_v1"};
    const QStringList weston {"wl_compositor", "wl_shm", "wl_seat", "xdg_wm_base", "weston_desktop_shell"};
    EXPECT_EQ(compositorFromGlobals(sway), Compositor::Wlroots);
    EXPECT_EQ(compositorFromGlobals(kwin), Compositor::KWin); // layer shell too, but KWin
    EXPECT_EQ(compositorFromGlobals(mutter), Compositor::Mutter);
    EXPECT_EQ(compositorFromGlobals(weston), Compositor::Unknown);

    const Info swayInfo = describe(Kind::Wayland, sway, QStringLiteral("sway"));
    EXPECT_TRUE(swayInfo.layerShell && swayInfo.dataControl && swayInfo.virtualKeyboard && swayInfo.foreignToplevel);
    EXPECT_TRUE(usesCompositorBindings(swayInfo));
    EXPECT_EQ(compositorName(swayInfo), QStringLiteral("wlroots (sway)"));

    const Info kwinInfo = describe(Kind::Wayland, kwin, QStringLiteral("KDE"));
    EXPECT_TRUE(kwinInfo.layerShell && kwinInfo.dataControl);
    EXPECT_FALSE(kwinInfo.virtualKeyboard);
    EXPECT_FALSE(usesCompositorBindings(kwinInfo));

    const Info mutterInfo = describe(Kind::Wayland, mutter, QStringLiteral("GNOME"));
    EXPECT_FALSE(mutterInfo.layerShell || mutterInfo.dataControl || mutterInfo.virtualKeyboard);

    // On X11 the globals of a stray Wayland display count for nothing.
    const Info x11 = describe(Kind::X11, sway, QString());
    EXPECT_EQ(x11.compositor, Compositor::Unknown);
    EXPECT_FALSE(x11.layerShell || x11.dataControl);
}

TEST(DesktopSession, PathsInUse)
{
    const Info sway = describe(Kind::Wayland,
        {"zwlr_layer_shell_v1", "zwlr_data_control_manager_v1", "zwp_virtual_keyboard_manager_v1"}, "sway");
    const Paths s = paths(sway);
    EXPECT_EQ(s.hotKeys, QStringLiteral("compositor binding (vocelle --hotkey)"));
    EXPECT_EQ(s.typing, QStringLiteral("virtual keyboard"));
    EXPECT_EQ(s.clipboard, QStringLiteral("data control"));
    EXPECT_EQ(s.pill, QStringLiteral("layer surface (overlay)"));
    EXPECT_EQ(s.frontmostApp, QStringLiteral("AT-SPI"));

    const Paths gnome = paths(describe(Kind::Wayland, {"gtk_shell1"}, "GNOME"));
    EXPECT_EQ(gnome.typing, QStringLiteral("none"));
    EXPECT_EQ(gnome.pill, QStringLiteral("none (tray and main window)"));
    EXPECT_TRUE(gnome.hotKeys.contains(QStringLiteral("toggle")));

    EXPECT_EQ(paths(describe(Kind::X11, {}, {})).typing, QStringLiteral("XTest"));
}
