// Which desktops get the portal's services, how shortcuts are named to it,
// and what its shortcut events make of a held key.
#include "platform/ActiveKeyboardLayout.h"
#include "platform/portal/DesktopPortal.h"
#include "platform/portal/PortalHotKeyService.h"
#include "platform/portal/RemoteDesktopKeyEvents.h"

#include <QCoreApplication>
#include <QThread>

#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon.h>

#include <gtest/gtest.h>

namespace {

using DesktopSession::Compositor;
using DesktopSession::Kind;

DesktopSession::Info session(Kind kind, Compositor compositor, const char* desktop, bool virtualKeyboard = false)
{
    DesktopSession::Info info;
    info.kind = kind;
    info.compositor = compositor;
    info.desktopName = QString::fromLatin1(desktop);
    info.virtualKeyboard = virtualKeyboard;
    return info;
}

TEST(DesktopPortal, ChoosesItsServicesOnlyWhereTheDesktopHonoursThem)
{
    struct Case {
        const char* name;
        DesktopSession::Info info;
        uint version;
        int shell;
        bool shortcuts;
        bool keys;
    };
    const Case cases[] = {
        {"KDE Plasma", session(Kind::Wayland, Compositor::KWin, "KDE"), 1, 0, true, true},
        {"GNOME 43", session(Kind::Wayland, Compositor::Mutter, "ubuntu:GNOME"), 1, 43, false, true},
        {"GNOME 48", session(Kind::Wayland, Compositor::Mutter, "GNOME"), 1, 48, true, true},
        // KDE's backend answers on GNOME too, but cannot grab keys there.
        {"KDE backend on GNOME", session(Kind::Wayland, Compositor::Mutter, "GNOME"), 1, 0, false, true},
        {"sway", session(Kind::Wayland, Compositor::Wlroots, "sway", true), 1, 0, false, false},
        {"no portal", session(Kind::Wayland, Compositor::KWin, "KDE"), 0, 0, false, false},
        {"X11 Plasma", session(Kind::X11, Compositor::Unknown, "KDE"), 1, 0, false, false},
        {"KWin with a virtual keyboard", session(Kind::Wayland, Compositor::KWin, "KDE", true), 1, 0, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DesktopPortal::useGlobalShortcuts(c.info, c.version, c.shell), c.shortcuts) << c.name;
        EXPECT_EQ(DesktopPortal::useRemoteDesktop(c.info, c.version), c.keys) << c.name;
    }
}

TEST(PortalHotKeys, NamesTheStoredShortcutInThePortalsNotation)
{
    EXPECT_EQ(PortalHotKeyService::trigger(49, 256 | 512), "SHIFT+LOGO+space");
    EXPECT_EQ(PortalHotKeyService::trigger(0, 4096 | 2048), "CTRL+ALT+a");
    EXPECT_EQ(PortalHotKeyService::trigger(122, 0), "F1");
    EXPECT_EQ(PortalHotKeyService::trigger(0xFFFF, 256), ""); // no such key
    PortalHotKeyService service;
    EXPECT_EQ(service.registerKey(1, 0xFFFF, 256, {}), 0u);
}

// The desktop repeats the press while the key is held and reports the
// release once (the key is held until then); a shortcut registered
// meanwhile (the cancel key while a dictation runs) must not turn the next
// repeat into a new press.
TEST(PortalHotKeys, AHeldKeyIsOnePressAndOneRelease)
{
    PortalHotKeyService service;
    QList<HotKeyService::Event> events;
    ASSERT_NE(service.registerKey(1, 49, 256 | 512, [&](HotKeyService::Event e) { events.append(e); }), 0u);
    service.activated(QStringLiteral("dictate"));
    service.activated(QStringLiteral("dictate"));
    const quint64 cancel = service.registerKey(2, 53, 0, {});
    QCoreApplication::processEvents();
    service.activated(QStringLiteral("dictate"));
    service.unregisterKey(cancel);
    QCoreApplication::processEvents();
    EXPECT_TRUE(service.held());
    service.deactivated(QStringLiteral("dictate"));
    service.deactivated(QStringLiteral("dictate"));
    EXPECT_FALSE(service.held());
    service.activated(QStringLiteral("ask")); // nobody registered it
    EXPECT_EQ(events, (QList<HotKeyService::Event> {HotKeyService::Event::Pressed, HotKeyService::Event::Released}));
}

// A take that ended while a key counted as held lets it go where its
// repeats have stopped (its release may be lost, another key having gone
// down meanwhile): its next press is a new one. A key still repeating stays
// held.
TEST(PortalHotKeys, ATakesEndLetsGoOfAKeyNoLongerRepeating)
{
    using E = HotKeyService::Event;
    PortalHotKeyService service;
    QList<E> events;
    ASSERT_NE(service.registerKey(1, 49, 256 | 512, [&](E e) { events.append(e); }), 0u);
    service.activated(QStringLiteral("dictate"));
    service.letGoOfHeldKeys();
    service.activated(QStringLiteral("dictate"));
    EXPECT_EQ(events, QList<E>({E::Pressed}));
    QThread::msleep(1100);
    service.letGoOfHeldKeys();
    service.activated(QStringLiteral("dictate"));
    service.deactivated(QStringLiteral("dictate"));
    EXPECT_EQ(events, QList<E>({E::Pressed, E::Pressed, E::Released}));
    EXPECT_TRUE(service.reportsReleases());
}

// A desktop that repeats no press and reports no release: each
// press is a tap of its own, and the screens are told to say "tap"; the
// first release it reports makes it hold to talk again.
TEST(PortalHotKeys, WithoutReleasesEachPressIsATap)
{
    PortalHotKeyService service;
    service.setRepeatsPresses(false);
    EXPECT_FALSE(service.reportsReleases());
    QList<HotKeyService::Event> events;
    ASSERT_NE(service.registerKey(1, 49, 256 | 512, [&](HotKeyService::Event e) { events.append(e); }), 0u);
    int changes = 0;
    QObject::connect(&service, &PortalHotKeyService::bindingChanged, [&] { ++changes; });
    service.activated(QStringLiteral("dictate"));
    service.activated(QStringLiteral("dictate"));
    EXPECT_EQ(events, (QList<HotKeyService::Event> {HotKeyService::Event::Pressed, HotKeyService::Event::Pressed}));
    EXPECT_FALSE(service.reportsReleases());
    EXPECT_EQ(changes, 0);
    service.deactivated(QStringLiteral("dictate"));
    EXPECT_TRUE(service.reportsReleases());
    EXPECT_EQ(changes, 1);
    service.activated(QStringLiteral("dictate"));
    service.activated(QStringLiteral("dictate")); // a release went missing after all
    EXPECT_FALSE(service.reportsReleases());
    EXPECT_EQ(events.size(), 5);
}

// Each character by its keysym; a line break (CR LF too) as Shift+Return,
// which adds a line where Return alone sends or runs what is there.
TEST(RemoteDesktopKeys, TypesEachCharacterByItsKeysym)
{
    QList<QPair<quint32, bool>> want;
    for (const quint32 keysym : {XKB_KEY_H, XKB_KEY_eacute})
        want << qMakePair(keysym, true) << qMakePair(keysym, false);
    for (int i = 0; i < 2; ++i) {
        want << qMakePair(quint32(XKB_KEY_Shift_L), true) << qMakePair(quint32(XKB_KEY_Return), true)
             << qMakePair(quint32(XKB_KEY_Return), false) << qMakePair(quint32(XKB_KEY_Shift_L), false);
    }
    for (const quint32 keysym : {XKB_KEY_Tab, XKB_KEY_EuroSign, XKB_KEY_space})
        want << qMakePair(keysym, true) << qMakePair(keysym, false);
    EXPECT_EQ(RemoteDesktopKeyEvents::keyEventsFor(QStringLiteral("H\u00e9\n\r\n\t\u0001\u20ac ")), want);
}

// A text is typed only where the compositor's layout has a key for every
// character of it: the desktop presses no keysym its layout lacks.
TEST(RemoteDesktopKeys, TypesOnlyWhatTheLayoutHasKeysFor)
{
    const auto layout = [](const char* name) {
        xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
        const xkb_rule_names names {nullptr, nullptr, name, nullptr, nullptr};
        xkb_keymap* map = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
        char* text = map ? xkb_keymap_get_as_string(map, XKB_KEYMAP_FORMAT_TEXT_V1) : nullptr;
        const QByteArray out(text);
        free(text);
        xkb_keymap_unref(map);
        xkb_context_unref(context);
        return out;
    };
    const QByteArray us = layout("us");
    const QByteArray german = layout("de");
    ASSERT_FALSE(us.isEmpty());
    ASSERT_FALSE(german.isEmpty());
    struct Case {
        const char* text;
        bool onUs;
        bool onGerman;
    };
    const Case cases[] = {
        {"Hello, world!\nSee you.", true, true},
        {"Stra\u00dfe", false, true},
        {"caf\u00e9", false, false},
        {"a \u2014 b", false, true},
        {"\u201cok\u201d", false, true},
        {"\u2713", false, false},
        {"\U0001f600", false, false},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(RemoteDesktopKeyEvents::keymapTypes(us, text), c.onUs) << c.text;
        EXPECT_EQ(RemoteDesktopKeyEvents::keymapTypes(german, text), c.onGerman) << c.text;
    }
    // Nothing to tell by: typed.
    EXPECT_TRUE(RemoteDesktopKeyEvents::keymapTypes({}, QStringLiteral("caf\u00e9")));
}

// Where the desktop tells which layout is in use, only that one counts: the
// compositor looks a keysym up in it alone, and drops one it lacks.
TEST(RemoteDesktopKeys, TypesOnlyWhatTheLayoutInUseHasKeysFor)
{
    const QString latin = QStringLiteral("Hello, world!");
    const QString cyrillic = QString::fromUtf8("\u041f\u0440\u0438\u0432\u0435\u0442, \u043c\u0438\u0440!");
    EXPECT_TRUE(RemoteDesktopKeyEvents::layoutTypes(QStringLiteral("us"), {}, latin));
    EXPECT_FALSE(RemoteDesktopKeyEvents::layoutTypes(QStringLiteral("us"), {}, cyrillic));
    EXPECT_FALSE(RemoteDesktopKeyEvents::layoutTypes(QStringLiteral("ru"), {}, latin));
    EXPECT_TRUE(RemoteDesktopKeyEvents::layoutTypes(QStringLiteral("ru"), {}, cyrillic));
    EXPECT_FALSE(RemoteDesktopKeyEvents::layoutTypes(QStringLiteral("il"), {}, QStringLiteral("hello")));
    EXPECT_TRUE(RemoteDesktopKeyEvents::layoutTypes(QStringLiteral("us"), QStringLiteral("intl"), QString::fromUtf8("caf\u00e9")));
    // A layout this machine does not know tells nothing.
    EXPECT_TRUE(RemoteDesktopKeyEvents::layoutTypes(QStringLiteral("no-such-layout"), {}, latin));
}

// GNOME's current input source: the most recently used one that is still
// a source, else the first; an input method's source is no XKB layout.
TEST(ActiveKeyboardLayout, GnomesCurrentSource)
{
    using L = ActiveKeyboardLayout::Layout;
    const QPair<QString, QString> us {"xkb", "us"}, ru {"xkb", "ru"}, intl {"xkb", "us+intl"}, gone {"xkb", "de"},
        pinyin {"ibus", "pinyin"};
    const struct {
        const char* name;
        QList<QPair<QString, QString>> sources;
        QList<QPair<QString, QString>> used;
        std::optional<L> current;
    } cases[] = {
        {"the one used last", {us, ru}, {ru, us}, L {"ru", ""}},
        {"nothing used yet", {us, ru}, {}, L {"us", ""}},
        {"used last, since removed", {ru, us}, {gone, us}, L {"us", ""}},
        {"a variant", {intl}, {intl}, L {"us", "intl"}},
        {"an input method", {pinyin, us}, {pinyin}, std::nullopt},
        {"no sources", {}, {ru}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ActiveKeyboardLayout::gnomeCurrent(c.sources, c.used), c.current) << c.name;
}

} // namespace
