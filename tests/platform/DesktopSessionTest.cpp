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

// What the compositors advertise, recorded on Debian 12 (sway 1.7 headless,
// kwin_wayland 5.27 --virtual, mutter 43 --headless).
const QStringList swayGlobals = QStringLiteral(
    "org_kde_kwin_idle org_kde_kwin_server_decoration_manager wl_compositor wl_data_device_manager wl_output "
    "wl_seat wl_shm wl_subcompositor wp_presentation wp_viewporter xdg_activation_v1 xdg_wm_base "
    "zwlr_data_control_manager_v1 zwlr_export_dmabuf_manager_v1 zwlr_foreign_toplevel_manager_v1 "
    "zwlr_gamma_control_manager_v1 zwlr_input_inhibit_manager_v1 zwlr_layer_shell_v1 zwlr_output_manager_v1 "
    "zwlr_output_power_manager_v1 zwlr_screencopy_manager_v1 zwlr_virtual_pointer_manager_v1 "
    "zwp_idle_inhibit_manager_v1 zwp_input_method_manager_v2 zwp_keyboard_shortcuts_inhibit_manager_v1 "
    "zwp_pointer_constraints_v1 zwp_pointer_gestures_v1 zwp_primary_selection_device_manager_v1 "
    "zwp_relative_pointer_manager_v1 zwp_tablet_manager_v2 zwp_text_input_manager_v3 "
    "zwp_virtual_keyboard_manager_v1 zxdg_decoration_manager_v1 zxdg_exporter_v1 zxdg_exporter_v2 "
    "zxdg_importer_v1 zxdg_importer_v2 zxdg_output_manager_v1").split(QLatin1Char(' '));
const QStringList kwinGlobals = QStringLiteral(
    "ext_idle_notifier_v1 kde_output_device_v2 kde_output_management_v2 kde_output_order_v1 "
    "org_kde_kwin_appmenu_manager org_kde_kwin_dpms_manager org_kde_kwin_idle "
    "org_kde_kwin_server_decoration_manager org_kde_kwin_server_decoration_palette_manager "
    "org_kde_kwin_shadow_manager org_kde_plasma_shell org_kde_plasma_virtual_desktop_management wl_compositor "
    "wl_data_device_manager wl_output wl_seat wl_shm wl_subcompositor wp_content_type_manager_v1 "
    "wp_fractional_scale_manager_v1 wp_tearing_control_manager_v1 wp_viewporter xdg_activation_v1 xdg_wm_base "
    "zwlr_data_control_manager_v1 zwlr_layer_shell_v1 zwp_idle_inhibit_manager_v1 "
    "zwp_keyboard_shortcuts_inhibit_manager_v1 zwp_pointer_constraints_v1 zwp_pointer_gestures_v1 "
    "zwp_primary_selection_device_manager_v1 zwp_relative_pointer_manager_v1 zwp_tablet_manager_v2 "
    "zwp_text_input_manager_v1 zwp_text_input_manager_v2 zwp_text_input_manager_v3 zxdg_decoration_manager_v1 "
    "zxdg_exporter_v2 zxdg_importer_v2 zxdg_output_manager_v1").split(QLatin1Char(' '));
const QStringList mutterGlobals = QStringLiteral(
    "gtk_shell1 wl_compositor wl_data_device_manager wl_output wl_seat wl_shm wl_subcompositor wp_presentation "
    "wp_single_pixel_buffer_manager_v1 wp_viewporter xdg_activation_v1 xdg_wm_base "
    "zwp_keyboard_shortcuts_inhibit_manager_v1 zwp_pointer_constraints_v1 zwp_pointer_gestures_v1 "
    "zwp_primary_selection_device_manager_v1 zwp_relative_pointer_manager_v1 zwp_tablet_manager_v2 "
    "zwp_text_input_manager_v3 zxdg_exporter_v1 zxdg_importer_v1 zxdg_output_manager_v1").split(QLatin1Char(' '));

// Each compositor is told by what it is, whatever else it borrows (sway
// offers org_kde_ globals, KWin zwlr_ ones), and with or without the
// session's name for itself.
TEST(DesktopSession, CompositorFromItsGlobals)
{
    struct Case {
        const QStringList& globals;
        const char* desktop;
        bool swaySocket;
        Compositor compositor;
    };
    const QStringList weston {"wl_compositor", "wl_shm", "wl_seat", "xdg_wm_base", "weston_desktop_shell"};
    const QStringList bare {"wl_compositor", "wl_shm", "wl_seat", "xdg_wm_base"};
    const Case cases[] = {
        {swayGlobals, "sway", true, Compositor::Wlroots},
        {swayGlobals, "", false, Compositor::Wlroots},
        {swayGlobals, "KDE", false, Compositor::Wlroots}, // a stray name does not outweigh the globals
        {kwinGlobals, "KDE", false, Compositor::KWin},
        {kwinGlobals, "", false, Compositor::KWin},
        {mutterGlobals, "GNOME", false, Compositor::Mutter},
        {mutterGlobals, "", false, Compositor::Mutter},
        {weston, "weston", false, Compositor::Unknown},
        {bare, "sway", false, Compositor::Wlroots},
        {bare, "", true, Compositor::Wlroots},
        {bare, "ubuntu:GNOME", false, Compositor::Mutter},
        {bare, "KDE", false, Compositor::KWin},
        {bare, "", false, Compositor::Unknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.desktop) + " / " + c.globals.first().toStdString()
                     + (c.swaySocket ? " / SWAYSOCK" : ""));
        EXPECT_EQ(compositorFromGlobals(c.globals, QString::fromLatin1(c.desktop), c.swaySocket), c.compositor);
    }

    const Info swayInfo = describe(Kind::Wayland, swayGlobals, QStringLiteral("sway"), true);
    EXPECT_TRUE(swayInfo.layerShell && swayInfo.dataControl && swayInfo.virtualKeyboard && swayInfo.foreignToplevel);
    EXPECT_TRUE(usesCompositorBindings(swayInfo));
    EXPECT_EQ(compositorName(swayInfo), QStringLiteral("wlroots (sway)"));

    const Info kwinInfo = describe(Kind::Wayland, kwinGlobals, QStringLiteral("KDE"));
    EXPECT_TRUE(kwinInfo.layerShell && kwinInfo.dataControl);
    EXPECT_FALSE(kwinInfo.virtualKeyboard);
    EXPECT_FALSE(usesCompositorBindings(kwinInfo));
    EXPECT_EQ(compositorName(kwinInfo), QStringLiteral("KWin (KDE)"));

    const Info mutterInfo = describe(Kind::Wayland, mutterGlobals, QStringLiteral("GNOME"));
    EXPECT_FALSE(mutterInfo.layerShell || mutterInfo.dataControl || mutterInfo.virtualKeyboard);

    // On X11 the globals of a stray Wayland display count for nothing.
    const Info x11 = describe(Kind::X11, swayGlobals, QString());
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
    EXPECT_EQ(gnome.pill, QStringLiteral("override-redirect window of its own process on Xwayland; without an X server, "
                                         "notifications"));
    EXPECT_EQ(gnome.hotKeys, QStringLiteral("desktop shortcut commands (vocelle --hotkey)"));

    EXPECT_EQ(paths(describe(Kind::X11, {}, {})).typing, QStringLiteral("XTest"));

    // Without a session bus no shortcut command reaches the program: the
    // report does not list them as a way in.
    const struct {
        const char* name;
        Info info;
        QString hotKeys;
    } noBus[] = {
        {"X11", describe(Kind::X11, {}, {}),
         "X11 key grab, and no desktop shortcut commands (vocelle --hotkey needs the session bus)"},
        {"sway", sway, "none: no desktop shortcut commands (vocelle --hotkey needs the session bus)"},
        {"GNOME", describe(Kind::Wayland, {"gtk_shell1"}, "GNOME"),
         "none: no desktop shortcut commands (vocelle --hotkey needs the session bus)"},
    };
    for (const auto& c : noBus)
        EXPECT_EQ(paths(c.info, false).hotKeys, c.hotKeys) << c.name;
}
