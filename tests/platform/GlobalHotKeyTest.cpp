// Global shortcuts through a real X server: keys are pressed with XTest from
// a second connection, as a user's keyboard would.
#include "app/GlobalHotKey.h"
#include "platform/CommandHotKeyService.h"
#include "platform/HotKeysWithCommands.h"
#include "platform/X11HotKeyService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <memory>
#include <vector>

namespace {

class Keyboard {
public:
    Keyboard() : display_(XOpenDisplay(nullptr)) { }
    ~Keyboard()
    {
        if (display_)
            XCloseDisplay(display_);
    }
    Display* display() const { return display_; }

    void down(KeySym sym) { XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, sym), True, CurrentTime); }
    void up(KeySym sym) { XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, sym), False, CurrentTime); }
    void sync() { XSync(display_, False); }

private:
    Display* display_;
};

// A window of another client with the keyboard focus, as the program in
// front is: it logs the keys it gets.
class FocusedWindow {
public:
    FocusedWindow()
        : display_(XOpenDisplay(nullptr))
    {
        if (!display_)
            return;
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 200, 100, 0, 0, 0);
        XSelectInput(display_, window_, KeyPressMask | StructureNotifyMask);
        XMapWindow(display_, window_);
        XEvent ev;
        do
            XWindowEvent(display_, window_, StructureNotifyMask, &ev);
        while (ev.type != MapNotify);
        XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
        XSync(display_, False);
    }
    ~FocusedWindow()
    {
        if (!display_)
            return;
        XDestroyWindow(display_, window_);
        XCloseDisplay(display_);
    }
    bool shown() const { return display_ && window_; }

    // The keys pressed in it so far, by name.
    QStringList keys()
    {
        while (XPending(display_)) {
            XEvent ev;
            XNextEvent(display_, &ev);
            if (ev.type == KeyPress) {
                const char* name = XKeysymToString(XLookupKeysym(&ev.xkey, 0));
                keys_.append(QString::fromLatin1(name ? name : "?"));
            }
        }
        return keys_;
    }

private:
    Display* display_;
    Window window_ = 0;
    QStringList keys_;
};

struct Counts {
    int pressed = 0;
    int released = 0;
};

// Runs the event loop until `done` or two seconds pass.
template <typename Done>
void pumpUntil(Done done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void pumpFor(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

std::unique_ptr<GlobalHotKey> countingKey(HotKeyService& service, quint32 id, quint32 code, quint32 mods, Counts& c)
{
    return std::make_unique<GlobalHotKey>(service, id, code, mods, [&c] { ++c.pressed; }, [&c] { ++c.released; });
}

// The default dictation chord: shift + command (Super) + Space.
void pressChord(Keyboard& kb, int repeats)
{
    kb.down(XK_Shift_L);
    kb.down(XK_Super_L);
    for (int i = 0; i < repeats; ++i)
        kb.down(XK_space); // a held key repeats as presses
    kb.sync();
}

void releaseChord(Keyboard& kb)
{
    kb.up(XK_space);
    kb.up(XK_Super_L);
    kb.up(XK_Shift_L);
    kb.sync();
}

int lastXError = 0;
int recordXError(Display*, XErrorEvent* e)
{
    lastXError = e->error_code;
    return 0;
}

// Grabs and releases the default chord from another client; the X error
// code, 0 when the chord was free.
int grabError(Display* d)
{
    const KeyCode space = XKeysymToKeycode(d, XK_space);
    XSync(d, False);
    lastXError = 0;
    const auto previous = XSetErrorHandler(recordXError);
    XGrabKey(d, space, ShiftMask | Mod4Mask, DefaultRootWindow(d), False, GrabModeAsync, GrabModeAsync);
    XSync(d, False);
    XUngrabKey(d, space, ShiftMask | Mod4Mask, DefaultRootWindow(d));
    XSync(d, False);
    XSetErrorHandler(previous);
    return lastXError;
}

#define REQUIRE_X()                                                   \
    if (qEnvironmentVariableIsEmpty("DISPLAY"))                       \
        GTEST_SKIP() << "needs an X server (DISPLAY is not set)";     \
    Keyboard kb;                                                      \
    ASSERT_TRUE(kb.display()) << "cannot open DISPLAY";               \
    X11HotKeyService service;                                         \
    ASSERT_TRUE(service.connected())

} // namespace

TEST(GlobalHotKey, HeldChordGivesOnePressAndOneRelease)
{
    REQUIRE_X();
    Counts c;
    auto key = countingKey(service, 1, 49, 768, c);
    ASSERT_TRUE(key->registered());

    // Held past the server's auto-repeat delay, plus presses of a key
    // that is already down.
    pressChord(kb, 3);
    pumpUntil([&] { return c.pressed > 0; });
    pumpFor(1200);
    EXPECT_EQ(c.pressed, 1);
    EXPECT_EQ(c.released, 0);

    releaseChord(kb);
    pumpUntil([&] { return c.released > 0; });
    pumpFor(150);
    EXPECT_EQ(c.pressed, 1);
    EXPECT_EQ(c.released, 1);

    // The same again: each stroke fires once.
    pressChord(kb, 1);
    releaseChord(kb);
    pumpUntil([&] { return c.released > 1; });
    EXPECT_EQ(c.pressed, 2);
    EXPECT_EQ(c.released, 2);
}

// A chord already held when its grab is made (a program started again, or
// a shortcut registered, with the keys down) is no stroke: neither the
// server's repeats of it, which the grab takes, nor its release, nor, where
// no repeat came to us, the release that went elsewhere. The next press is
// one. keyDown() is true only while a press of ours is held.
TEST(GlobalHotKey, AChordHeldBeforeItsGrabIsNoStroke)
{
    REQUIRE_X();
    for (const int heldMs : {1200, 0}) {
        SCOPED_TRACE(heldMs);
        pressChord(kb, 1);
        Counts c;
        auto key = countingKey(service, 1, 49, 768, c);
        ASSERT_TRUE(key->registered());
        pumpFor(heldMs); // past the server's auto-repeat delay: it repeats
        releaseChord(kb);
        pumpFor(300);
        EXPECT_EQ(c.pressed, 0);
        EXPECT_EQ(c.released, 0);
        EXPECT_FALSE(service.keyDown());

        pressChord(kb, 1);
        pumpUntil([&] { return c.pressed > 0; });
        EXPECT_EQ(c.pressed, 1);
        EXPECT_TRUE(service.keyDown());
        releaseChord(kb);
        pumpUntil([&] { return c.released > 0; });
        EXPECT_EQ(c.released, 1);
        EXPECT_FALSE(service.keyDown());
    }
}

TEST(GlobalHotKey, ReleaseAndPressAtOnceAreBothHeard)
{
    REQUIRE_X();
    Counts c;
    auto key = countingKey(service, 1, 49, 768, c);
    ASSERT_TRUE(key->registered());

    pressChord(kb, 1);
    pumpUntil([&] { return c.pressed > 0; });
    ASSERT_EQ(c.pressed, 1);

    // Let go and press again in one go: the server handles both within the
    // same millisecond, so the release and the press carry one time stamp.
    kb.up(XK_space);
    kb.up(XK_Super_L);
    kb.up(XK_Shift_L);
    pressChord(kb, 1);
    pumpUntil([&] { return c.pressed > 1; });
    EXPECT_EQ(c.released, 1);
    EXPECT_EQ(c.pressed, 2);

    releaseChord(kb);
    pumpUntil([&] { return c.released > 1; });
    EXPECT_EQ(c.released, 2);
}

TEST(GlobalHotKey, FiresWithCapsLockOn)
{
    REQUIRE_X();
    Counts c;
    auto key = countingKey(service, 1, 49, 768, c);
    ASSERT_TRUE(key->registered());
    kb.down(XK_Caps_Lock);
    kb.up(XK_Caps_Lock); // lock on
    pressChord(kb, 1);
    releaseChord(kb);
    kb.down(XK_Caps_Lock);
    kb.up(XK_Caps_Lock); // lock off
    kb.sync();
    pumpUntil([&] { return c.released > 0; });
    EXPECT_EQ(c.pressed, 1);
    EXPECT_EQ(c.released, 1);
}

TEST(GlobalHotKey, OtherModifiersDoNotFire)
{
    REQUIRE_X();
    Counts c;
    auto key = countingKey(service, 1, 49, 768, c);
    ASSERT_TRUE(key->registered());
    kb.down(XK_Shift_L);
    kb.down(XK_space);
    kb.up(XK_space);
    kb.up(XK_Shift_L);
    kb.sync();
    pumpFor(200);
    EXPECT_EQ(c.pressed, 0);
}

// A chord another program has grabbed is reported as not registered.
TEST(GlobalHotKey, ChordTakenByAnotherClient)
{
    REQUIRE_X();
    Display* other = kb.display();
    const KeyCode space = XKeysymToKeycode(other, XK_space);
    XGrabKey(other, space, ShiftMask | Mod4Mask, DefaultRootWindow(other), False, GrabModeAsync, GrabModeAsync);
    XSync(other, False);

    Counts c;
    auto key = countingKey(service, 1, 49, 768, c);
    EXPECT_FALSE(key->registered());

    XUngrabKey(other, space, ShiftMask | Mod4Mask, DefaultRootWindow(other));
    XSync(other, False);
    auto retry = countingKey(service, 1, 49, 768, c);
    EXPECT_TRUE(retry->registered());
}

// The shortcuts come by command as well (a binding made in the desktop's
// own keyboard settings runs `vocelle --hotkey …`): beside the grab, and in
// place of a grab the desktop's binding holds, which counts as registered
// once its command has come.
TEST(GlobalHotKey, CommandsBesideTheGrab)
{
    REQUIRE_X();
    auto commands = std::make_shared<CommandHotKeyService>();
    HotKeysWithCommands keys(std::make_shared<X11HotKeyService>(), commands);
    Counts c;
    auto key = countingKey(keys, 1, 49, 768, c);
    ASSERT_TRUE(key->registered());
    pressChord(kb, 1);
    releaseChord(kb);
    pumpUntil([&] { return c.released > 0; });
    commands->receive({1, CommandHotKeyService::Stroke::toggle});
    EXPECT_EQ(c.pressed, 2);
    EXPECT_EQ(c.released, 2);

    // The desktop's binding holds Shift+Super+A.
    Display* other = kb.display();
    const KeyCode a = XKeysymToKeycode(other, XK_a);
    XGrabKey(other, a, ShiftMask | Mod4Mask, DefaultRootWindow(other), False, GrabModeAsync, GrabModeAsync);
    XSync(other, False);
    Counts asks;
    auto ask = countingKey(keys, 3, 0, 768, asks);
    EXPECT_FALSE(ask->registered());
    commands->receive({3, CommandHotKeyService::Stroke::toggle});
    EXPECT_EQ(asks.pressed, 1);
    auto again = countingKey(keys, 3, 0, 768, asks);
    EXPECT_TRUE(again->registered());
    ask.reset();
    commands->receive({3, CommandHotKeyService::Stroke::toggle});
    EXPECT_EQ(asks.pressed, 2);
    XUngrabKey(other, a, ShiftMask | Mod4Mask, DefaultRootWindow(other));
    XSync(other, False);
}

// Re-registering a shortcut (new key first, then the old one goes) keeps
// it working; the same chord for another shortcut is refused.
TEST(GlobalHotKey, ReplacingAKeyKeepsTheGrab)
{
    REQUIRE_X();
    Counts oldCounts;
    Counts newCounts;
    auto key = countingKey(service, 1, 49, 768, oldCounts);
    auto replacement = countingKey(service, 1, 49, 768, newCounts);
    ASSERT_TRUE(replacement->registered());
    Counts askCounts;
    EXPECT_FALSE(countingKey(service, 3, 49, 768, askCounts)->registered());
    key.reset();

    pressChord(kb, 1);
    releaseChord(kb);
    pumpUntil([&] { return newCounts.released > 0; });
    EXPECT_EQ(newCounts.pressed, 1);
    EXPECT_EQ(oldCounts.pressed, 0);

    replacement.reset(); // gone: the chord is free for other programs again
    EXPECT_EQ(grabError(kb.display()), 0);
}

TEST(GlobalHotKey, UnknownKeyCodesAreNotRegistered)
{
    REQUIRE_X();
    Counts c;
    EXPECT_FALSE(countingKey(service, 5, 93, 0, c)->registered()); // no key of ours has code 93
    EXPECT_EQ(X11HotKeyService::keysymFor(53), static_cast<unsigned long>(XK_Escape));
    EXPECT_EQ(X11HotKeyService::keysymFor(0), static_cast<unsigned long>(XK_a));
}

// The cancel key works whatever modifiers are held with it, the dictation
// keys among them (while they are down their grab gives us every key), and
// while it is registered Escape never reaches the window in front; once it
// is gone, Escape is the window's again. Where another client holds Escape
// with some modifiers, the key is still ours alone and with the others.
TEST(GlobalHotKey, CancelKeyWithAnyModifiersHeld)
{
    REQUIRE_X();
    FocusedWindow target;
    ASSERT_TRUE(target.shown());
    Counts dictation;
    auto key = countingKey(service, 1, 49, 768, dictation);
    ASSERT_TRUE(key->registered());
    int cancels = 0;
    const auto cancelKey = [&] {
        return std::make_unique<GlobalHotKey>(service, 2, 53, GlobalHotKey::AnyModifiers {}, [&cancels] { ++cancels; });
    };
    auto cancel = cancelKey();
    ASSERT_TRUE(cancel->registered());

    const auto escapeWith = [&](const std::vector<KeySym>& held) {
        for (const KeySym k : held)
            kb.down(k);
        kb.down(XK_Escape);
        kb.up(XK_Escape);
        for (auto k = held.rbegin(); k != held.rend(); ++k)
            kb.up(*k);
        kb.sync();
    };
    const auto tap = [&](KeySym k) {
        kb.down(k);
        kb.up(k);
    };
    const struct {
        const char* name;
        std::vector<KeySym> held;
        KeySym lock = 0; // on meanwhile
    } cases[] = {
        {"alone", {}},
        {"the dictation keys still down", {XK_Shift_L, XK_Super_L, XK_space}},
        {"Super and Shift", {XK_Shift_L, XK_Super_L}},
        {"Ctrl and Alt", {XK_Control_L, XK_Alt_L}},
        {"Num Lock and Caps Lock on, Shift", {XK_Shift_L}, XK_Num_Lock},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = cancels;
        if (c.lock) {
            tap(c.lock);
            tap(XK_Caps_Lock);
        }
        escapeWith(c.held);
        if (c.lock) {
            tap(c.lock);
            tap(XK_Caps_Lock);
            kb.sync();
        }
        pumpUntil([&] { return cancels > before; });
        EXPECT_EQ(cancels, before + 1);
        pumpFor(100);
        EXPECT_FALSE(target.keys().contains(QStringLiteral("Escape"))) << target.keys().join(' ').toStdString();
    }
    EXPECT_EQ(dictation.pressed, 1);

    cancel.reset();
    escapeWith({XK_Shift_L, XK_Super_L});
    pumpUntil([&] { return target.keys().contains(QStringLiteral("Escape")); });
    EXPECT_TRUE(target.keys().contains(QStringLiteral("Escape"))) << "still grabbed after it went";
    EXPECT_EQ(cancels, int(std::size(cases)));

    // A desktop's shortcut on Ctrl+Escape.
    Display* other = kb.display();
    const KeyCode escape = XKeysymToKeycode(other, XK_Escape);
    XGrabKey(other, escape, ControlMask, DefaultRootWindow(other), False, GrabModeAsync, GrabModeAsync);
    XSync(other, False);
    cancel = cancelKey();
    EXPECT_TRUE(cancel->registered());
    for (const std::vector<KeySym>& held : {std::vector<KeySym> {}, std::vector<KeySym> {XK_Shift_L, XK_Super_L}}) {
        const int before = cancels;
        escapeWith(held);
        pumpUntil([&] { return cancels > before; });
        EXPECT_EQ(cancels, before + 1);
    }
    escapeWith({XK_Control_L}); // the desktop's
    pumpFor(200);
    EXPECT_EQ(cancels, int(std::size(cases)) + 2);
    cancel.reset();
    XUngrabKey(other, escape, ControlMask, DefaultRootWindow(other));
    XSync(other, False);

    // A shortcut of ours on Ctrl+Escape is that shortcut's while the cancel
    // key comes and goes.
    Counts pasteLast;
    auto paste = countingKey(service, 5, 53, 4096, pasteLast);
    ASSERT_TRUE(paste->registered());
    cancel = cancelKey();
    escapeWith({XK_Control_L});
    pumpUntil([&] { return pasteLast.pressed > 0; });
    cancel.reset();
    escapeWith({XK_Control_L});
    pumpUntil([&] { return pasteLast.pressed > 1; });
    EXPECT_EQ(pasteLast.pressed, 2);
    EXPECT_EQ(cancels, int(std::size(cases)) + 2);
}
