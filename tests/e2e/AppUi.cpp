#include "e2e/AppUi.h"

#include "fakes/AtspiTree.h"
#include "platform/DesktopTarget.h"
#include "platform/DesktopTests.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using AtspiTree::appOf;
using AtspiTree::nameOf;
using AtspiTree::walk;

static bool hasState(AtspiAccessible* acc, AtspiStateType state)
{
    AtspiStateSet* states = atspi_accessible_get_state_set(acc);
    const bool has = states && atspi_state_set_contains(states, state);
    if (states)
        g_object_unref(states);
    return has;
}

AppUi::AppUi(qint64 pid)
    : pid_(pid)
{
    AtspiTree::patientCalls(desktopPatienceMs);
}

AppUi::~AppUi()
{
    if (root_)
        g_object_unref(root_);
}

QProcessEnvironment AppUi::returningUser(const QString& home, bool* written)
{
    QDir().mkpath(home + QStringLiteral("/.vocelle"));
    QFile config(home + QStringLiteral("/.vocelle/config.json"));
    *written = config.open(QIODevice::WriteOnly) && config.write(R"({"onboarded": true, "checkForUpdates": false})") > 0;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    return env;
}

bool AppUi::ready()
{
    if (!root_)
        root_ = appOf(pid_);
    return root_ != nullptr;
}

QStringList AppUi::names(AtspiRole role)
{
    QStringList out;
    if (!ready())
        return out;
    atspi_accessible_clear_cache(root_);
    walk(root_, [&](AtspiAccessible* acc) {
        if (atspi_accessible_get_role(acc, nullptr) == role)
            out << nameOf(acc);
        return true;
    });
    return out;
}

QStringList AppUi::shownNames(AtspiRole role)
{
    QStringList out;
    if (!ready())
        return out;
    atspi_accessible_clear_cache(root_);
    walk(root_, [&](AtspiAccessible* acc) {
        if (!hasState(acc, ATSPI_STATE_SHOWING) && acc != root_)
            return false;
        if (atspi_accessible_get_role(acc, nullptr) == role)
            out << nameOf(acc);
        return true;
    });
    return out;
}

bool AppUi::with(AtspiRole role, const QString& name, const std::function<void(AtspiAccessible*)>& use)
{
    if (!ready())
        return false;
    atspi_accessible_clear_cache(root_);
    bool done = false;
    walk(root_, [&](AtspiAccessible* acc) {
        if (done)
            return false;
        if (atspi_accessible_get_role(acc, nullptr) == role && nameOf(acc) == name) {
            use(acc);
            done = true;
            return false;
        }
        return true;
    });
    return done;
}

bool AppUi::press(AtspiRole role, const QString& name)
{
    bool pressed = false;
    with(role, name, [&](AtspiAccessible* acc) {
        AtspiAction* action = atspi_accessible_get_action_iface(acc);
        if (!action)
            return;
        const gint count = atspi_action_get_n_actions(action, nullptr);
        for (gint i = 0; i < count && !pressed; ++i) {
            gchar* n = atspi_action_get_action_name(action, i, nullptr);
            if (n && QByteArray(n).compare("press", Qt::CaseInsensitive) == 0)
                pressed = atspi_action_do_action(action, i, nullptr);
            g_free(n);
        }
        g_object_unref(action);
    });
    return pressed;
}

AtspiAccessible* AppUi::actionable(AtspiRole role, const QString& name)
{
    if (!ready())
        return nullptr;
    // The last such element that can act: a desktop's row may carry the name
    // of the switch inside it.
    AtspiAccessible* chosen = nullptr;
    atspi_accessible_clear_cache(root_);
    walk(root_, [&](AtspiAccessible* acc) {
        if (atspi_accessible_get_role(acc, nullptr) != role
            || !nameOf(acc).remove(QLatin1Char('_')).contains(name, Qt::CaseInsensitive))
            return true;
        AtspiAction* action = atspi_accessible_get_action_iface(acc);
        if (!action)
            return true;
        if (atspi_action_get_n_actions(action, nullptr) > 0) {
            if (chosen)
                g_object_unref(chosen);
            chosen = static_cast<AtspiAccessible*>(g_object_ref(acc));
        }
        g_object_unref(action);
        return true;
    });
    return chosen;
}

bool AppUi::act(AtspiRole role, const QString& name)
{
    AtspiAccessible* chosen = actionable(role, name);
    if (!chosen)
        return false;
    bool done = false;
    if (hasState(chosen, ATSPI_STATE_SENSITIVE)) {
        AtspiAction* action = atspi_accessible_get_action_iface(chosen);
        done = atspi_action_do_action(action, 0, nullptr);
        g_object_unref(action);
    }
    g_object_unref(chosen);
    return done;
}

bool AppUi::checked(AtspiRole role, const QString& name)
{
    AtspiAccessible* chosen = actionable(role, name);
    if (!chosen)
        return false;
    const bool on = hasState(chosen, ATSPI_STATE_CHECKED);
    g_object_unref(chosen);
    return on;
}

bool AppUi::grabFocus(const QString& name)
{
    if (!ready())
        return false;
    AtspiAccessible* grabbed = nullptr;
    atspi_accessible_clear_cache(root_);
    walk(root_, [&](AtspiAccessible* acc) {
        if (grabbed)
            return false;
        if (nameOf(acc) != name)
            return true;
        AtspiComponent* component = atspi_accessible_get_component_iface(acc);
        if (!component)
            return true;
        if (atspi_component_grab_focus(component, nullptr))
            grabbed = static_cast<AtspiAccessible*>(g_object_ref(acc));
        g_object_unref(component);
        return false;
    });
    if (!grabbed)
        return false;
    // Keys sent before the element says it has the keyboard land elsewhere.
    const bool focused = spinUntil([&] {
        atspi_accessible_clear_cache(grabbed);
        return hasState(grabbed, ATSPI_STATE_FOCUSED);
    }, desktopPatienceMs);
    g_object_unref(grabbed);
    return focused;
}

bool AppUi::type(const QString& name, const QString& text)
{
    if (!ready())
        return false;
    // The keys go to the X focus: an earlier test may have left it on a
    // window that is gone, or under the pointer elsewhere.
    DesktopTarget::focusWindowOf(pid_);
    if (!grabFocus(name))
        return false;
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return false;
    const KeyCode shift = XKeysymToKeycode(d, XK_Shift_L);
    for (const QChar c : text) {
        const KeySym sym = XStringToKeysym(QString(c).toLatin1().constData());
        const KeyCode code = XKeysymToKeycode(d, sym);
        const bool upper = c.isUpper();
        if (upper)
            XTestFakeKeyEvent(d, shift, True, CurrentTime);
        XTestFakeKeyEvent(d, code, True, CurrentTime);
        XTestFakeKeyEvent(d, code, False, CurrentTime);
        if (upper)
            XTestFakeKeyEvent(d, shift, False, CurrentTime);
        XFlush(d);
        QThread::msleep(20);
    }
    XCloseDisplay(d);
    return true;
}

bool AppUi::typeInPlace(const QString& name, const QString& text)
{
    if (!grabFocus(name))
        return false;
    return atspi_generate_keyboard_event(0, text.toUtf8().constData(), ATSPI_KEY_STRING, nullptr);
}

bool AppUi::show(const QString& screen)
{
    return press(ATSPI_ROLE_LIST_ITEM, screen)
        && spinUntil([&] { return names(ATSPI_ROLE_HEADING).contains(screen); }, desktopPatienceMs);
}

QList<AtspiAccessible*> AppUi::shown(AtspiRole role)
{
    QList<AtspiAccessible*> out;
    if (!ready())
        return out;
    atspi_accessible_clear_cache(root_);
    walk(root_, [&](AtspiAccessible* acc) {
        if (!hasState(acc, ATSPI_STATE_SHOWING) && acc != root_)
            return false;
        if (atspi_accessible_get_role(acc, nullptr) == role)
            out << static_cast<AtspiAccessible*>(g_object_ref(acc));
        return true;
    });
    return out;
}

bool AppUi::click(AtspiAccessible* acc)
{
    AtspiComponent* component = atspi_accessible_get_component_iface(acc);
    if (!component)
        return false;
    AtspiRect* r = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, nullptr);
    g_object_unref(component);
    if (!r)
        return false;
    const int x = r->x + r->width / 2;
    const int y = r->y + r->height / 2;
    const bool sized = r->width > 0 && r->height > 0;
    g_free(r);
    if (!sized)
        return false;
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return false;
    XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XSync(d, False);
    XCloseDisplay(d);
    return true;
}

void AppUi::tap(unsigned long keysym)
{
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return;
    const KeyCode code = XKeysymToKeycode(d, KeySym(keysym));
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    XSync(d, False);
    XCloseDisplay(d);
}

void AppUi::chord(unsigned long modifier, unsigned long keysym)
{
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return;
    const KeyCode held = XKeysymToKeycode(d, KeySym(modifier));
    const KeyCode code = XKeysymToKeycode(d, KeySym(keysym));
    XTestFakeKeyEvent(d, held, True, CurrentTime);
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    XTestFakeKeyEvent(d, held, False, CurrentTime);
    XSync(d, False);
    XCloseDisplay(d);
}
