// Every screen, sheet and window of the running application, walked the way
// a keyboard or screen-reader user walks it (openbox, AT-SPI, XTest):
//   - Tab goes round every control and comes back to the first; each one
//     focused on the way is on show, named and inside its window, and
//     Shift+Tab goes round the same controls the other way;
//   - nothing that is not on show is in the accessible tree;
//   - the buttons listed for a place do what they say through their default
//     action, the one a screen reader's "activate" takes;
//   - the buttons drawn disabled say so, and the texts listed are read.
// A new screen joins the walk with one line of the table below.
#include "e2e/AppUi.h"
#include "e2e/EndToEndRun.h"
#include "fakes/AtspiTree.h"
#include "platform/DesktopTarget.h"
#include "platform/DesktopTests.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <gtest/gtest.h>

#undef signals
#include <atspi/atspi.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

// Last: Xlib's macros clash with names above.
#include <X11/keysym.h>

namespace {

using AtspiTree::nameOf;
using AtspiTree::walk;

// One thing a user does on the way to a place.
struct Step {
    enum Kind { sidebar, press, key, type } kind;
    AtspiRole role = ATSPI_ROLE_INVALID; // press: the element's role
    const char* name = "";                 // sidebar: the row; press: the element's name; type: the field
    unsigned long keysym = 0;              // key
    unsigned long modifier = 0;            // key: held while it is pressed
    const char* text = "";                 // type
};
[[maybe_unused]] Step row(const char* name) { return {Step::sidebar, ATSPI_ROLE_LIST_ITEM, name}; }
[[maybe_unused]] Step button(const char* name) { return {Step::press, ATSPI_ROLE_PUSH_BUTTON, name}; }
[[maybe_unused]] Step pressKey(unsigned long keysym) { return {Step::key, ATSPI_ROLE_INVALID, "", keysym}; }
[[maybe_unused]] Step pressKeys(unsigned long modifier, unsigned long keysym)
{
    return {Step::key, ATSPI_ROLE_INVALID, "", keysym, modifier};
}
[[maybe_unused]] Step typeInto(const char* field, const char* text)
{
    return {Step::type, ATSPI_ROLE_INVALID, field, 0, 0, text};
}
// What openbox does to close the active window.
[[maybe_unused]] Step closeWindow() { return pressKeys(XK_Alt_L, XK_F4); }

// A button whose default action is safe to take on the walk, and the window
// (frame or dialog, by name) it brings up, which Escape closes again; or,
// with no window, an element (by name) it brings up in the place's window.
struct Press {
    AtspiRole role;
    const char* name;
    const char* opens;
    const char* shows = nullptr;
};

struct Place {
    const char* name;         // the test's name
    std::vector<Step> open;   // from the main window on Home
    const char* window;       // the window the place is in, by name
    std::vector<Press> presses;
    std::vector<Step> close;  // back to the main window
    std::vector<const char*> reaches = {}; // names Tab must come to on its way round
    std::vector<const char*> disabled = {}; // buttons drawn disabled: they must say so
    std::vector<const char*> reads = {};    // texts on show that must be in the tree
};

const std::vector<Place>& places()
{
    static const std::vector<Place> table = {
        {"Home", {row("Home")}, "Vocelle", {}, {}},
        {"History", {row("History")}, "Vocelle", {}, {}},
        {"Stats", {row("Stats")}, "Vocelle", {}, {}},
        {"Dictionary", {row("Dictionary")}, "Vocelle", {}, {}},
        {"Snippets", {row("Snippets")}, "Vocelle", {}, {}},
        {"Training", {row("Training")}, "Vocelle", {}, {}},
        {"General", {row("General")}, "Vocelle", {}, {}},
        {"Cleanup", {row("Cleanup")}, "Vocelle", {}, {}},
        {"Dictating", {row("Dictating")}, "Vocelle", {}, {}},
        {"Appearance", {row("Appearance")}, "Vocelle", {}, {}},
        {"Privacy", {row("Privacy & data")}, "Vocelle", {}, {}},
        {"About", {row("About")}, "Vocelle",
         {{ATSPI_ROLE_PUSH_BUTTON, "Privacy Policy", "Privacy Policy"}}, {}},
        {"AskAI", {row("Home"), button("Ask AI — open chat")}, "Ask AI", {}, {closeWindow()},
         {"New chat", "Dictate your message", "Message"}, {"Send message"},
         {"On-device · private", "A private, on-device assistant", "Great for"}},
        {"Brainstorm", {row("Home"), button("Brainstorm — ramble then polish")}, "Brainstorm", {}, {closeWindow()},
         {"Brainstorm text", "Dictate"}, {"Polish", "Copy all", "Clear"},
         {"Ramble it out, then polish · on-device", "0 words"}},
        {"BrainstormWithText",
         {row("Home"), button("Brainstorm — ramble then polish"), typeInto("Brainstorm text", "ship the draft friday")},
         "Brainstorm", {{ATSPI_ROLE_PUSH_BUTTON, "Clear", nullptr, "0 words"}}, {closeWindow()},
         {"Brainstorm text", "Dictate", "Copy all", "Clear"}, {}, {"4 words"}},
    };
    return table;
}

void PrintTo(const Place& place, std::ostream* os) { *os << place.name; }

struct Focused {
    AtspiRole role = ATSPI_ROLE_INVALID;
    QString name;
    QString describe() const
    {
        gchar* r = atspi_role_get_name(role);
        const QString s = QString::fromUtf8(r ? r : "?") + QStringLiteral(" \"") + name + QStringLiteral("\"");
        g_free(r);
        return s;
    }
    bool operator==(const Focused& o) const { return role == o.role && name == o.name; }
};

bool hasState(AtspiAccessible* acc, AtspiStateType state)
{
    AtspiStateSet* states = atspi_accessible_get_state_set(acc);
    const bool on = states && atspi_state_set_contains(states, state);
    if (states)
        g_object_unref(states);
    return on;
}

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool overlaps(const Rect& o) const
    {
        return w > 0 && h > 0 && x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
    }
    bool inside(const Rect& o, int slack = 2) const
    {
        return w > 0 && h > 0 && x >= o.x - slack && y >= o.y - slack && x + w <= o.x + o.w + slack
            && y + h <= o.y + o.h + slack;
    }
};

Rect extentsOf(AtspiAccessible* acc)
{
    Rect out;
    AtspiComponent* component = atspi_accessible_get_component_iface(acc);
    if (!component)
        return out;
    if (AtspiRect* r = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, nullptr)) {
        out = {r->x, r->y, r->width, r->height};
        g_free(r);
    }
    g_object_unref(component);
    return out;
}

QString firstActionOf(AtspiAccessible* acc)
{
    QString name;
    AtspiAction* action = atspi_accessible_get_action_iface(acc);
    if (!action)
        return name;
    if (atspi_action_get_n_actions(action, nullptr) > 0) {
        gchar* n = atspi_action_get_action_name(action, 0, nullptr);
        name = QString::fromUtf8(n ? n : "");
        g_free(n);
    }
    g_object_unref(action);
    return name;
}

// The focus as the accessibility bus reports it: the last element that
// told it it took the focus.
class FocusWatch {
public:
    FocusWatch()
    {
        listener_ = atspi_event_listener_new(&FocusWatch::onEvent, this, nullptr);
        atspi_event_listener_register(listener_, "object:state-changed:focused", nullptr);
    }
    ~FocusWatch()
    {
        atspi_event_listener_deregister(listener_, "object:state-changed:focused", nullptr);
        g_object_unref(listener_);
        if (current_)
            g_object_unref(current_);
    }
    // The element focused now (a new reference), or nullptr.
    AtspiAccessible* current() const { return current_ ? static_cast<AtspiAccessible*>(g_object_ref(current_)) : nullptr; }
    int events() const { return events_; }

private:
    static void onEvent(AtspiEvent* event, void* self)
    {
        auto* watch = static_cast<FocusWatch*>(self);
        if (event->detail1 == 1 && event->source) {
            if (watch->current_)
                g_object_unref(watch->current_);
            watch->current_ = static_cast<AtspiAccessible*>(g_object_ref(event->source));
            ++watch->events_;
        }
        g_boxed_free(ATSPI_TYPE_EVENT, event);
    }

    AtspiEventListener* listener_ = nullptr;
    AtspiAccessible* current_ = nullptr;
    int events_ = 0;
};

bool writeJson(const QString& path, const QJsonArray& array)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(QJsonDocument(array).toJson()) > 0;
}

class AccessibilityWalk : public ::testing::TestWithParam<Place> {
protected:
    static void SetUpTestSuite()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY") || atspi_init() > 1)
            return;
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        s_wm = new WindowManager;
        EndToEndRun::Setup setup;
        setup.speechFile = QStringLiteral(VOCELLE_TEST_MODELS_DIR "/whisper-tiny.bin");
        setup.languageModelFile = QStringLiteral(VOCELLE_TEST_MODELS_DIR "/llama-tiny.gguf");
        setup.style = QStringLiteral("raw");
        setup.waitUntilIdle = false;
        s_run = new EndToEndRun(setup);
        // A few rows for every list.
        const QDir data(s_run->home() + QStringLiteral("/.vocelle"));
        QDir().mkpath(data.path());
        const double at = double(QDateTime(QDate::currentDate(), QTime(9, 5)).toMSecsSinceEpoch());
        writeJson(data.filePath(QStringLiteral("history.json")), QJsonArray {
            QJsonObject {{"id", "h1"}, {"at", at}, {"raw", "book the train"}, {"text", "Book the train."},
                         {"words", 3}, {"speakMs", 1200.0}, {"procMs", 300.0}, {"activeMs", 1000.0}, {"app", "editor"}},
            QJsonObject {{"id", "h2"}, {"at", at - 3600000}, {"raw", "ship it friday"}, {"text", "Ship it Friday."},
                         {"words", 3}, {"speakMs", 1100.0}, {"procMs", 280.0}, {"activeMs", 900.0}, {"app", "editor"}}});
        writeJson(data.filePath(QStringLiteral("snippets.json")),
                  QJsonArray {QJsonObject {{"trigger", "sign off"}, {"expansion", "Best, Anna"}}});
        writeJson(data.filePath(QStringLiteral("vocabulary.json")), QJsonArray {QJsonObject {
            {"term", "Kubernetes"}, {"variants", QJsonArray {"cooper netties"}}, {"source", "manual"},
            {"addedAt", 0.0}, {"uses", 0}}});
        QString why;
        if (!s_run->start(&why)) {
            s_failure = why;
            return;
        }
        s_ui = new AppUi(s_run->pid());
        if (!spinUntil([] { return s_ui->names(ATSPI_ROLE_LIST_ITEM).contains(QStringLiteral("Home")); }, 30000))
            s_failure = QStringLiteral("the sidebar never showed");
    }

    static void TearDownTestSuite()
    {
        delete s_ui;
        s_ui = nullptr;
        delete s_run;
        s_run = nullptr;
        delete s_wm;
        s_wm = nullptr;
    }

    void SetUp() override
    {
        REQUIRE_DESKTOP();
        if (!s_run)
            GTEST_SKIP() << "no accessibility bus";
        ASSERT_TRUE(s_failure.isEmpty()) << s_failure.toStdString() << "\n" << s_run->appOutput().toStdString();
        ASSERT_TRUE(s_run->running()) << "the application ended\n" << s_run->appOutput().toStdString();
    }

    // The application's top-level window of that name that is on show.
    static AtspiAccessible* windowNamed(const QString& name)
    {
        AtspiAccessible* found = nullptr;
        AtspiAccessible* root = AtspiTree::appOf(s_run->pid());
        if (!root)
            return nullptr;
        atspi_accessible_clear_cache(root);
        const gint n = atspi_accessible_get_child_count(root, nullptr);
        for (gint i = 0; i < n && !found; ++i) {
            AtspiAccessible* w = atspi_accessible_get_child_at_index(root, i, nullptr);
            if (!w)
                continue;
            if (nameOf(w) == name && hasState(w, ATSPI_STATE_SHOWING))
                found = w;
            else
                g_object_unref(w);
        }
        g_object_unref(root);
        return found;
    }

    static bool run(const Step& step, QString* why)
    {
        switch (step.kind) {
        case Step::sidebar:
            if (!s_ui->press(ATSPI_ROLE_LIST_ITEM, QString::fromUtf8(step.name)))
                return *why = QStringLiteral("no sidebar row ") + QString::fromUtf8(step.name), false;
            spinFor(700);
            return true;
        case Step::press:
            if (!s_ui->press(step.role, QString::fromUtf8(step.name)))
                return *why = QStringLiteral("nothing to press named ") + QString::fromUtf8(step.name), false;
            spinFor(700);
            return true;
        case Step::key:
            if (step.modifier)
                AppUi::chord(step.modifier, step.keysym);
            else
                AppUi::tap(step.keysym);
            spinFor(400);
            return true;
        case Step::type:
            if (!s_ui->typeInPlace(QString::fromUtf8(step.name), QString::fromUtf8(step.text)))
                return *why = QStringLiteral("no field to type into named ") + QString::fromUtf8(step.name), false;
            spinFor(500);
            return true;
        }
        return false;
    }

    static inline WindowManager* s_wm = nullptr;
    static inline EndToEndRun* s_run = nullptr;
    static inline AppUi* s_ui = nullptr;
    static inline QString s_failure;
};

TEST_P(AccessibilityWalk, TabGoesRoundNamedControlsAndHiddenThingsStayOutOfTheTree)
{
    const Place& place = GetParam();
    QString why;
    for (const Step& step : place.open)
        ASSERT_TRUE(run(step, &why)) << why.toStdString();
    const QString windowName = QString::fromUtf8(place.window);
    AtspiAccessible* window = nullptr;
    spinUntil([&] { return (window = windowNamed(windowName)) != nullptr; }, 5000);
    ASSERT_NE(window, nullptr) << "no window named " << place.window;
    std::unique_ptr<AtspiAccessible, decltype(&g_object_unref)> held(window, g_object_unref);
    // The keyboard goes to the place's window.
    if (AtspiComponent* c = atspi_accessible_get_component_iface(window)) {
        atspi_component_grab_focus(c, nullptr);
        g_object_unref(c);
    }
    spinFor(300);
    const Rect bounds = extentsOf(window);

    // Nothing hidden in the tree: a screen reader would read it out. (What
    // is scrolled out of the window is not on show either, but it is there
    // to be scrolled to.)
    QStringList hidden;
    walk(window, [&](AtspiAccessible* acc) {
        if (acc != window && !hasState(acc, ATSPI_STATE_VISIBLE) && extentsOf(acc).overlaps(bounds)) {
            gchar* r = atspi_accessible_get_role_name(acc, nullptr);
            hidden << QString::fromUtf8(r ? r : "?") + QStringLiteral(" \"") + nameOf(acc) + QStringLiteral("\"");
            g_free(r);
            return false;
        }
        return true;
    });
    EXPECT_TRUE(hidden.isEmpty()) << "in the tree but not on show: " << hidden.join(QStringLiteral(", ")).toStdString();

    // What is drawn disabled says so; what is written is read.
    for (const char* name : place.disabled) {
        bool found = false;
        bool enabled = false;
        walk(window, [&](AtspiAccessible* acc) {
            if (!found && atspi_accessible_get_role(acc, nullptr) == ATSPI_ROLE_PUSH_BUTTON
                && nameOf(acc) == QString::fromUtf8(name)) {
                found = true;
                enabled = hasState(acc, ATSPI_STATE_ENABLED) || hasState(acc, ATSPI_STATE_SENSITIVE);
            }
            return !found;
        });
        EXPECT_TRUE(found) << "no button named " << name;
        EXPECT_FALSE(enabled) << name << " is drawn disabled but says it is enabled";
    }
    for (const char* text : place.reads) {
        const bool read = spinUntil([&] {
            bool found = false;
            walk(window, [&](AtspiAccessible* acc) {
                found = found || nameOf(acc) == QString::fromUtf8(text);
                return !found;
            });
            return found;
        }, 3000);
        EXPECT_TRUE(read) << "\"" << text << "\" is not in the tree";
    }

    // Round with Tab, then back with Shift+Tab.
    FocusWatch focus;
    QList<Focused> round;
    QStringList faults;
    bool closed = false;
    for (int i = 0; i < 80 && !closed; ++i) {
        AppUi::tap(XK_Tab);
        spinFor(120);
        AtspiAccessible* acc = focus.current();
        if (!acc) {
            faults << QStringLiteral("Tab %1 focused nothing the bus was told of").arg(i + 1);
            continue;
        }
        Focused f {atspi_accessible_get_role(acc, nullptr), nameOf(acc)};
        if (!round.isEmpty() && f == round.first()) {
            closed = true;
        } else {
            if (!hasState(acc, ATSPI_STATE_SHOWING))
                faults << f.describe() + QStringLiteral(" is focused but not on show");
            if (f.name.trimmed().isEmpty())
                faults << QStringLiteral("a focused ") + f.describe() + QStringLiteral(" has no name");
            if (!extentsOf(acc).inside(bounds))
                faults << f.describe() + QStringLiteral(" is focused outside its window");
            round << f;
        }
        g_object_unref(acc);
    }
    EXPECT_TRUE(closed) << "Tab never came back to the first control; went through "
                        << [&] { QStringList s; for (const Focused& f : round) s << f.describe(); return s.join(QStringLiteral(", ")).toStdString(); }();
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QStringLiteral("\n")).toStdString();
    for (const char* name : place.reaches) {
        const bool reached = std::any_of(round.begin(), round.end(),
                                         [&](const Focused& f) { return f.name == QString::fromUtf8(name); });
        EXPECT_TRUE(reached) << "Tab never comes to " << name;
    }
    if (closed && round.size() > 1) {
        QList<Focused> back;
        for (int i = 0; i < round.size(); ++i) {
            AppUi::chord(XK_Shift_L, XK_Tab);
            spinFor(120);
            if (AtspiAccessible* acc = focus.current()) {
                back << Focused {atspi_accessible_get_role(acc, nullptr), nameOf(acc)};
                g_object_unref(acc);
            }
        }
        // From the first control Shift+Tab goes to the last, and so on back
        // round to the first.
        QList<Focused> expected(round.rbegin(), round.rend());
        QStringList went;
        for (const Focused& f : back)
            went << f.describe();
        EXPECT_TRUE(back == expected) << "Shift+Tab takes another way round: " << went.join(QStringLiteral(", ")).toStdString();
    }

    // Buttons that say what they do, through the default action.
    for (const Press& p : place.presses) {
        bool found = false;
        QString first;
        walk(window, [&](AtspiAccessible* acc) {
            if (found || atspi_accessible_get_role(acc, nullptr) != p.role || nameOf(acc) != QString::fromUtf8(p.name))
                return !found;
            found = true;
            first = firstActionOf(acc);
            AtspiAction* action = atspi_accessible_get_action_iface(acc);
            if (action) {
                atspi_action_do_action(action, 0, nullptr);
                g_object_unref(action);
            }
            return false;
        });
        ASSERT_TRUE(found) << "nothing to press named " << p.name;
        EXPECT_EQ(first.toLower().toStdString(), "press") << p.name << ": the default action is not Press";
        if (!p.opens) {
            const bool shown = spinUntil([&] {
                bool seen = false;
                walk(window, [&](AtspiAccessible* acc) {
                    seen = seen || nameOf(acc) == QString::fromUtf8(p.shows);
                    return !seen;
                });
                return seen;
            }, 5000);
            EXPECT_TRUE(shown) << p.name << " did not bring up " << p.shows;
            continue;
        }
        AtspiAccessible* opened = nullptr;
        EXPECT_TRUE(spinUntil([&] { return (opened = windowNamed(QString::fromUtf8(p.opens))) != nullptr; }, 5000))
            << p.name << " did not bring up " << p.opens;
        if (opened) {
            g_object_unref(opened);
            AppUi::tap(XK_Escape);
            EXPECT_TRUE(spinUntil([&] {
                AtspiAccessible* still = windowNamed(QString::fromUtf8(p.opens));
                if (still)
                    g_object_unref(still);
                return still == nullptr;
            }, 5000)) << "Escape left " << p.opens << " open";
        }
    }

    for (const Step& step : place.close)
        ASSERT_TRUE(run(step, &why)) << why.toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryPlace, AccessibilityWalk, ::testing::ValuesIn(places()),
                         [](const ::testing::TestParamInfo<Place>& info) { return std::string(info.param.name); });

} // namespace
