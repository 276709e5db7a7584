// The real application's sidebar read over AT-SPI: twelve named screens in
// three groups, and choosing one through its accessible action moves the
// screen.
#include "e2e/AppUi.h"
#include "e2e/EndToEndRun.h"
#include "fakes/AtspiTree.h"
#include "platform/DesktopTarget.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#undef signals
#include <atspi/atspi.h>

#include <algorithm>
#include <csignal>
#include <functional>

// Last: Xlib's macros (None, Bool) clash with names above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

using AtspiTree::appOf;
using AtspiTree::nameOf;
using AtspiTree::walk;

struct Node {
    AtspiAccessible* acc = nullptr;
    ~Node()
    {
        if (acc)
            g_object_unref(acc);
    }
};

// The top-level windows of process `pid` and the width of the largest icon
// each hands the window manager (0: none).
QMap<QString, int> windowIcons(qint64 pid)
{
    QMap<QString, int> out;
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return out;
    const Atom pidAtom = XInternAtom(d, "_NET_WM_PID", False);
    const Atom iconAtom = XInternAtom(d, "_NET_WM_ICON", False);
    std::function<void(Window)> visit = [&](Window w) {
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(d, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) == Success
            && data && count == 1 && qint64(*reinterpret_cast<unsigned long*>(data)) == pid) {
            XFree(data);
            data = nullptr;
            XWindowAttributes attributes;
            XGetWindowAttributes(d, w, &attributes);
            char* name = nullptr;
            XFetchName(d, w, &name);
            const QString title = QString::fromUtf8(name ? name : "") + QStringLiteral("#%1").arg(w);
            if (name)
                XFree(name);
            if (attributes.map_state != IsViewable)
                return;
            int widest = 0;
            if (XGetWindowProperty(d, w, iconAtom, 0, 1 << 20, False, XA_CARDINAL, &type, &format, &count, &after, &data)
                    == Success && data) {
                // Width, height, then the pixels, for each size in turn.
                const unsigned long* v = reinterpret_cast<unsigned long*>(data);
                for (unsigned long i = 0; i + 1 < count; i += 2 + v[i] * v[i + 1])
                    widest = std::max(widest, int(v[i]));
                XFree(data);
            }
            out.insert(title, widest);
            return;
        }
        if (data)
            XFree(data);
        Window root, parent;
        Window* children = nullptr;
        unsigned int n = 0;
        if (XQueryTree(d, w, &root, &parent, &children, &n)) {
            for (unsigned int i = 0; i < n; ++i)
                visit(children[i]);
            if (children)
                XFree(children);
        }
    };
    visit(DefaultRootWindow(d));
    XCloseDisplay(d);
    return out;
}

} // namespace

TEST(MainWindowDesktop, SidebarIsReadableAndChoosesScreens)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs an X server (DISPLAY is not set)";
    if (atspi_init() > 1)
        GTEST_SKIP() << "no accessibility bus";
    AtspiTree::patientCalls(desktopPatienceMs);

    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // Onboarded, so the first-run sheet stays away.
    QDir().mkpath(home.filePath(".vocelle"));
    QFile config(home.filePath(".vocelle/config.json"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(R"({"onboarded": true})");
    config.close();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    QProcess app;
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.start(QStringLiteral(VOCELLE_APP_PATH), {});
    ASSERT_TRUE(app.waitForStarted(10000));
    const qint64 pid = app.processId();

    AtspiAccessible* root = nullptr;
    QList<QString> rows;
    QList<QString> groups;
    auto read = [&] {
        rows.clear();
        groups.clear();
        if (!root)
            root = appOf(pid);
        if (!root)
            return false;
        walk(root, [&](AtspiAccessible* acc) {
            const AtspiRole role = atspi_accessible_get_role(acc, nullptr);
            if (role != ATSPI_ROLE_LIST)
                return true;
            // The screen list: its groups, and the rows inside them.
            const gint n = atspi_accessible_get_child_count(acc, nullptr);
            for (gint i = 0; i < n; ++i) {
                AtspiAccessible* group = atspi_accessible_get_child_at_index(acc, i, nullptr);
                if (!group)
                    continue;
                groups << nameOf(group);
                walk(group, [&](AtspiAccessible* item) {
                    if (atspi_accessible_get_role(item, nullptr) == ATSPI_ROLE_LIST_ITEM)
                        rows << nameOf(item);
                    return true;
                });
                g_object_unref(group);
            }
            return false;
        });
        return rows.size() == 12;
    };
    const bool found = spinUntil(read, desktopPatienceMs);
    EXPECT_TRUE(found) << "rows read: " << rows.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(rows, (QList<QString>{"Home", "History", "Stats", "Dictionary", "Snippets", "Training", "General",
                                    "Cleanup", "Dictating", "Appearance", "Privacy & data", "About"}));
    EXPECT_EQ(groups.size(), 3);
    EXPECT_TRUE(groups.contains(QStringLiteral("Your words")));
    EXPECT_TRUE(groups.contains(QStringLiteral("Settings")));

    // Choosing "Dictionary" through its action shows the Dictionary screen.
    if (root && found) {
        bool pressed = false;
        walk(root, [&](AtspiAccessible* acc) {
            if (pressed || atspi_accessible_get_role(acc, nullptr) != ATSPI_ROLE_LIST_ITEM
                || nameOf(acc) != QLatin1String("Dictionary"))
                return !pressed;
            AtspiAction* action = atspi_accessible_get_action_iface(acc);
            if (action) {
                const gint count = atspi_action_get_n_actions(action, nullptr);
                for (gint i = 0; i < count && !pressed; ++i) {
                    gchar* name = atspi_action_get_action_name(action, i, nullptr);
                    if (name && QByteArray(name).compare("press", Qt::CaseInsensitive) == 0)
                        pressed = atspi_action_do_action(action, i, nullptr);
                    g_free(name);
                }
                g_object_unref(action);
            }
            return false;
        });
        EXPECT_TRUE(pressed) << "the row offers no press action";
        const bool moved = spinUntil([&] {
            bool heading = false;
            atspi_accessible_clear_cache(root);
            walk(root, [&](AtspiAccessible* acc) {
                if (atspi_accessible_get_role(acc, nullptr) == ATSPI_ROLE_HEADING
                    && nameOf(acc) == QLatin1String("Dictionary"))
                    heading = true;
                return !heading;
            });
            return heading;
        }, desktopPatienceMs);
        QStringList seen;
        walk(root, [&](AtspiAccessible* acc) {
            gchar* r = atspi_accessible_get_role_name(acc, nullptr);
            seen << QString::fromUtf8(r) + QStringLiteral(":") + nameOf(acc);
            g_free(r);
            return true;
        });
        EXPECT_TRUE(moved) << "no Dictionary heading after choosing the row; seen "
                           << seen.join(QStringLiteral(" | ")).toStdString();
    }
    if (root)
        g_object_unref(root);

    // The main window carries the application's icon (once it is mapped).
    QMap<QString, int> icons;
    spinUntil([&] {
        icons = windowIcons(pid);
        return !icons.isEmpty() && std::all_of(icons.begin(), icons.end(), [](int width) { return width >= 32; });
    }, desktopPatienceMs);
    ASSERT_FALSE(icons.isEmpty()) << "no window of the application is mapped";
    for (auto it = icons.begin(); it != icons.end(); ++it)
        EXPECT_GE(it.value(), 32) << it.key().toStdString() << " has no icon of its own";

    ::kill(pid_t(pid), SIGTERM);
    ASSERT_TRUE(app.waitForFinished(20000));
}

namespace {

// Gives the element the keyboard; true once it says it has it.
bool takeKeyboard(AtspiAccessible* acc)
{
    AtspiComponent* component = atspi_accessible_get_component_iface(acc);
    if (!component)
        return false;
    const bool asked = atspi_component_grab_focus(component, nullptr);
    g_object_unref(component);
    return asked && spinUntil([&] {
        atspi_accessible_clear_cache(acc);
        AtspiStateSet* states = atspi_accessible_get_state_set(acc);
        const bool focused = states && atspi_state_set_contains(states, ATSPI_STATE_FOCUSED);
        if (states)
            g_object_unref(states);
        return focused;
    }, desktopPatienceMs);
}

// Whether a drop-down's list is up: it shows as an unnamed dialog.
bool popupShown(AppUi& ui)
{
    return !ui.shownNames(ATSPI_ROLE_DIALOG).isEmpty();
}

// Still running, and not a zombie left by a crash.
bool alive(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> fields = stat.readAll().split(')').value(1).trimmed().split(' ');
    return !fields.isEmpty() && fields.first() != "Z";
}

} // namespace

// Opening a page's drop-downs, even only to close them again with Escape,
// and then choosing another screen leaves the application running.
TEST(MainWindowDesktop, LeavingPagesAfterTheirDropDowns)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs an X server (DISPLAY is not set)";
    if (atspi_init() > 1)
        GTEST_SKIP() << "no accessibility bus";
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    EndToEndRun::Setup setup;
    setup.speechFile = QStringLiteral(VOCELLE_TEST_MODELS_DIR "/whisper-tiny.bin");
    setup.style = QStringLiteral("raw");
    setup.waitUntilIdle = false;
    EndToEndRun run(setup);
    QString why;
    ASSERT_TRUE(run.start(&why)) << why.toStdString();
    AppUi ui(run.pid());
    ASSERT_TRUE(spinUntil([&] { return ui.names(ATSPI_ROLE_LIST_ITEM).contains("General"); }, desktopPatienceMs));

    // The keys go to the main window; each drop-down is opened from the
    // keyboard once it says it has it.
    ASSERT_TRUE(DesktopTarget::focusWindowOf(run.pid()));
    int opened = 0;
    for (int round = 0; round < 2; ++round) {
        for (const char* page : { "General", "Cleanup", "Dictating", "Appearance", "Training" }) {
            SCOPED_TRACE(page);
            // The application has changed the screen by the time it answers.
            ASSERT_TRUE(ui.press(ATSPI_ROLE_LIST_ITEM, QString::fromLatin1(page)));
            const QList<AtspiAccessible*> boxes = ui.shown(ATSPI_ROLE_COMBO_BOX);
            for (AtspiAccessible* box : boxes) {
                if (takeKeyboard(box)) {
                    AppUi::tap(XK_space);
                    if (spinUntil([&] { return popupShown(ui); }, desktopPatienceMs)) {
                        ++opened;
                        AppUi::tap(round == 0 ? XK_Escape : XK_Down);
                        if (round == 1)
                            AppUi::tap(XK_Escape);
                        EXPECT_TRUE(spinUntil([&] { return !popupShown(ui); }, desktopPatienceMs))
                            << "Escape left a list up";
                    }
                }
                g_object_unref(box);
            }
            const bool left = ui.show(QStringLiteral("History"));
            // Answering once more: whatever leaving the page set off has run.
            ui.names(ATSPI_ROLE_HEADING);
            ASSERT_TRUE(alive(run.pid())) << "the application ended after leaving " << page << "\n"
                                          << run.appOutput().toStdString();
            ASSERT_TRUE(left);
        }
    }
    EXPECT_GE(opened, 12) << "fewer drop-downs than the pages hold were opened";
}
