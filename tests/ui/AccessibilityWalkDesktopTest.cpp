// Every screen, sheet and window of the running application, walked the way
// a keyboard or screen-reader user walks it (openbox, AT-SPI, XTest):
//   - Tab goes round every control and comes back to the first; each one
//     focused on the way is on show, named and inside its window, and
//     Shift+Tab goes round the same controls the other way;
//   - nothing that is not on show is in the accessible tree;
//   - the buttons listed for a place do what they say through their default
//     action, the one a screen reader's "activate" takes;
//   - the buttons drawn disabled say so, and the texts listed are read;
//   - a sheet or a step opens with the keyboard on its first field or its
//     default button.
// A new screen joins the walk with one line of the table below. The places
// share one running application; every wait ends at what it waits for (a
// window taking the keyboard, the bus telling of the focus moving, a name
// showing in the tree), never after a fixed time.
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
[[maybe_unused]] Step toggle(const char* name) { return {Step::press, ATSPI_ROLE_CHECK_BOX, name}; }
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
// A row of a list on a screen (not the sidebar's), by its default action.
[[maybe_unused]] Step listRow(const char* name) { return {Step::press, ATSPI_ROLE_LIST_ITEM, name}; }

// A button whose default action is safe to take on the walk, and the window
// (frame or dialog, by name) it brings up, which Escape (or the steps given)
// closes again; or, with no window, an element (by name) it brings up in the
// place's window.
struct Press {
    AtspiRole role;
    const char* name;
    const char* opens;
    const char* shows = nullptr;
    std::vector<Step> close = {};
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
    const char* opensOn = nullptr;         // the control that has the keyboard when it opens
};

// The first-run setup from the About page, on its step `step` (0 the
// welcome); back out by walking on to the end and "Start dictating".
std::vector<Step> toSetupStep(int step)
{
    std::vector<Step> steps {row("About"), button("Run setup again")};
    for (int i = 0; i < step; ++i)
        steps.push_back(button(i == 5 ? "Finish" : "Next"));
    return steps;
}
std::vector<Step> finishSetupFrom(int step)
{
    std::vector<Step> steps;
    for (int i = step; i < 6; ++i)
        steps.push_back(button(i == 5 ? "Finish" : "Next"));
    steps.push_back(button("Start dictating"));
    return steps;
}

const std::vector<Place>& places()
{
    static const std::vector<Place> table = {
        {"Home", {row("Home")}, "Vocelle", {}, {}, {}, {}, {"DICTATE ANYWHERE", "Hold to talk, or tap to toggle \u2014 in any app."}},
        {"History", {row("History")}, "Vocelle",
         {{ATSPI_ROLE_LIST_ITEM, "9:05 AM: Book the train.", "Edit & teach"},
          {ATSPI_ROLE_PUSH_BUTTON, "Clear all", "Clear all dictation history?"}},
         {}, {"Clear all", "9:05 AM: Book the train.", "Copy the dictation of 9:05 AM, \u201cBook the train.\u201d",
              "More actions for the dictation of 9:05 AM, \u201cBook the train.\u201d",
              "Delete the dictation of 9:05 AM, \u201cBook the train.\u201d", "8:05 AM: Ship it Friday."}},
        {"Stats", {row("Stats")}, "Vocelle", {}, {}, {"Your typing speed in words per minute", "Take a typing test"}},
        {"Dictionary", {row("Dictionary")}, "Vocelle",
         {{ATSPI_ROLE_PUSH_BUTTON, "Edit \u201cKubernetes\u201d", "Edit word"}},
         {}, {"Say the word", "Correct spelling", "Sounds like", "Search your words", "Kubernetes, sounds like: cooper netties",
              "Edit \u201cKubernetes\u201d", "Delete \u201cKubernetes\u201d"}},
        {"Snippets", {row("Snippets")}, "Vocelle",
         {{ATSPI_ROLE_PUSH_BUTTON, "Edit \u201csign off\u201d", "Edit snippet"}},
         {}, {"Cue", "Expands to", "\u201csign off\u201d: Best, Anna", "Copy to clipboard", "Edit \u201csign off\u201d",
              "Delete \u201csign off\u201d"}},
        {"Training", {row("Training")}, "Vocelle", {}, {}},
        {"General", {row("General")}, "Vocelle", {}, {},
         {"Dictate shortcut: Shift+Super+Space", "Paste last dictation shortcut: Not set", "More about Input device",
          "Start Vocelle at login"},
         {"Hide taskbar icon (tray only)"}},
        {"Cleanup", {row("Cleanup")}, "Vocelle", {}, {},
         {"More about Style", "Style: Raw \u2014 exact words", "Manage custom styles", "Spelling", "Add an app\u2026",
          "Don't end with a period"}},
        {"Dictating", {row("Dictating")}, "Vocelle", {}, {},
         {"Quiet music while dictating", "More about Show my words as I speak"}, {"Target language"}},
        {"Appearance", {row("Appearance")}, "Vocelle", {}, {}, {"Theme", "Text size", "Bolder text"}},
        {"Privacy", {row("Privacy & data")}, "Vocelle", {}, {}, {"Keep a history of my dictations"}},
        {"About", {row("About")}, "Vocelle",
         {{ATSPI_ROLE_PUSH_BUTTON, "Privacy Policy", "Privacy Policy"},
          {ATSPI_ROLE_PUSH_BUTTON, "Terms of Use", "Terms of Use"},
          {ATSPI_ROLE_PUSH_BUTTON, "Run setup again", "Welcome to Vocelle", nullptr, finishSetupFrom(0)}},
         {}, {"Check now", "Run setup again", "Terms of Use"}},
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
        // Sheets of the list screens.
        {"EditAndTeach", {row("History"), listRow("9:05 AM: Book the train.")}, "Edit & teach", {},
         {pressKey(XK_Escape)}, {"Dictation text", "Cancel", "Save"}, {}, {}, "Dictation text"},
        {"ClearHistory", {row("History"), button("Clear all")}, "Clear all dictation history?", {},
         {pressKey(XK_Escape)}, {"Cancel", "Clear history + training log", "Clear history"}, {}, {}, "Cancel"},
        {"TermEditor", {row("Dictionary"), button("Edit \u201cKubernetes\u201d")}, "Edit word", {},
         {pressKey(XK_Escape)}, {"Word", "Sounds like", "Cancel", "Save"}, {}, {}, "Word"},
        {"SnippetEditor", {row("Snippets"), button("Edit \u201csign off\u201d")}, "Edit snippet", {},
         {pressKey(XK_Escape)}, {"Cue you'll say", "Expands to", "Cancel", "Save"}, {}, {}, "Cue you'll say"},
        // Sheets of the settings and the screens.
        {"PrivacyPolicySheet", {row("About"), button("Privacy Policy")}, "Privacy Policy", {}, {pressKey(XK_Escape)},
         {"Done", "Copy"}, {}, {}, "Done"},
        {"TermsOfUseSheet", {row("About"), button("Terms of Use")}, "Terms of Use", {}, {pressKey(XK_Escape)},
         {"Done", "Copy"}, {}, {}, "Done"},
        {"QuietAudioSheet",
         {row("Dictating"), toggle("Quiet music while dictating"), toggle("Quiet music while dictating")},
         "Let Vocelle quiet other audio?", {}, {pressKey(XK_Escape)}, {"Not now", "Continue"}, {}, {}, "Continue"},
        {"CustomStylesSheet", {row("Cleanup"), button("Manage custom styles")}, "Custom styles", {},
         {pressKey(XK_Escape)}, {"Done", "Client email", "New style", "Instructions", "Sample"},
         {"Revert", "Save"}, {}, "Name"},
        {"TypingTestSheet", {row("Stats"), button("Take a typing test")}, "Typing test", {}, {pressKey(XK_Escape)},
         {"Typed text", "Cancel"}, {}, {}, "Typed text"},
        // The first-run setup, step by step.
        {"SetupWelcome", toSetupStep(0), "Welcome to Vocelle", {}, finishSetupFrom(0), {"Next"}, {},
         {"Speak into any app and get clean, polished text. The one thing to know:"}, "Next"},
        {"SetupReading", toSetupStep(1), "Welcome to Vocelle", {}, finishSetupFrom(1),
         {"Lexend", "Roomier spacing", "Larger text", "Back"}, {}, {}, "Next"},
        {"SetupPrivacy", toSetupStep(2), "Welcome to Vocelle", {}, finishSetupFrom(2), {"Back", "Next"}, {},
         {"No audio, no text, and no analytics are ever sent anywhere. No account, no tracking \u2014 nothing."}, "Next"},
        {"SetupPermissions", toSetupStep(3), "Welcome to Vocelle", {}, finishSetupFrom(3), {"Back", "Next"}, {}, {}, "Next"},
        {"SetupField", toSetupStep(4), "Welcome to Vocelle", {}, finishSetupFrom(4), {"IT / MSP", "General"}, {}, {}, "Next"},
        {"SetupWords", toSetupStep(5), "Welcome to Vocelle", {}, finishSetupFrom(5), {"Your own words", "Finish"},
         {}, {"e.g.  Kubernetes, Salesforce, your client and product names"}, "Your own words"},
        {"SetupDone", toSetupStep(6), "Welcome to Vocelle", {}, finishSetupFrom(6),
         {"Calibrate my voice", "Start dictating", "Back"}, {}, {}, "Start dictating"},
    };
    return table;
}

void PrintTo(const Place& place, std::ostream* os) { *os << place.name; }

constexpr int patienceMs = desktopPatienceMs;

using Held = std::unique_ptr<AtspiAccessible, decltype(&g_object_unref)>;
Held hold(AtspiAccessible* acc) { return Held(acc, g_object_unref); }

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

QString describeAll(const QList<Focused>& list)
{
    QStringList s;
    for (const Focused& f : list)
        s << f.describe();
    return s.join(QStringLiteral(", "));
}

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

// Whether an element of that name is in `window`'s tree.
bool holds(AtspiAccessible* window, const QString& name)
{
    bool found = false;
    walk(window, [&](AtspiAccessible* acc) {
        found = found || nameOf(acc) == name;
        return !found;
    });
    return found;
}

// The element of `window` that has the keyboard (a new reference), or
// nullptr: the innermost one marked focused, since a group holding the
// focused control says it is focused too.
AtspiAccessible* focusedIn(AtspiAccessible* window)
{
    AtspiAccessible* found = nullptr;
    walk(window, [&](AtspiAccessible* acc) {
        if (acc == window || !hasState(acc, ATSPI_STATE_FOCUSED))
            return true;
        if (found)
            g_object_unref(found);
        found = static_cast<AtspiAccessible*>(g_object_ref(acc));
        return true;
    });
    return found;
}

// Hands on every accessibility event received so far. The application sends
// its events before its answer to any later call, so after a call to it no
// event of what it did before is still in flight.
void deliverEvents()
{
    for (int i = 0; i < 10000 && g_main_context_iteration(nullptr, FALSE); ++i) {
    }
}

// The focus as the accessibility bus reports it: the last element that told
// it it took the focus, or the one that had it when the watch restarted.
// Listening from before the application starts, so that it sends focus
// events from its first window on.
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
        restart(nullptr);
    }
    // Forgets what was told so far; `focused` (taken over) has the focus.
    void restart(AtspiAccessible* focused)
    {
        if (current_)
            g_object_unref(current_);
        current_ = focused;
        events_ = 0;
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

// The places share one application, started once: each place begins and
// ends on the main window alone, and one that ends otherwise (a failure
// half-way) has the application started afresh for the next.
class AccessibilityWalk : public ::testing::TestWithParam<Place> {
protected:
    static void SetUpTestSuite()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY") || atspi_init() > 1)
            return;
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        AtspiTree::patientCalls(patienceMs);
        s_wm = new WindowManager;
        s_focus = new FocusWatch;
        startApp();
    }

    static void TearDownTestSuite()
    {
        stopApp();
        delete s_focus;
        s_focus = nullptr;
        delete s_wm;
        s_wm = nullptr;
    }

    static void startApp()
    {
        EndToEndRun::Setup setup;
        setup.speechFile = QStringLiteral(VOCELLE_TEST_MODELS_DIR "/whisper-tiny.bin");
        setup.languageModelFile = QStringLiteral(VOCELLE_TEST_MODELS_DIR "/llama-tiny.gguf");
        setup.style = QStringLiteral("raw");
        setup.waitUntilIdle = false;
        s_run = new EndToEndRun(setup);
        s_failure.clear();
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
        writeJson(data.filePath(QStringLiteral("styles.json")), QJsonArray {QJsonObject {
            {"id", "s1"}, {"name", "Client email"}, {"prompt", "Write it as a friendly email."}}});
        QString why;
        if (!s_run->start(&why)) {
            s_failure = why;
            return;
        }
        s_ui = new AppUi(s_run->pid());
        if (!spinUntil([] { return s_ui->names(ATSPI_ROLE_LIST_ITEM).contains(QStringLiteral("Home")); }, patienceMs))
            s_failure = QStringLiteral("the sidebar never showed");
        else if (!mainWindowAlone())
            s_failure = QStringLiteral("the main window never took the keyboard");
    }

    static void stopApp()
    {
        delete s_ui;
        s_ui = nullptr;
        delete s_run;
        s_run = nullptr;
    }

    void SetUp() override
    {
        REQUIRE_DESKTOP();
        if (!s_run)
            GTEST_SKIP() << "no accessibility bus";
        if (!s_leftClean) {
            stopApp();
            startApp();
        }
        s_leftClean = false;
        ASSERT_TRUE(s_failure.isEmpty()) << s_failure.toStdString() << "\n" << s_run->appOutput().toStdString();
        ASSERT_TRUE(s_run->running()) << "the application ended\n" << s_run->appOutput().toStdString();
    }

    void TearDown() override
    {
        if (s_run && !HasFailure() && !IsSkipped()) {
            s_leftClean = mainWindowAlone();
            EXPECT_TRUE(s_leftClean) << "closing the place left open: "
                                     << shownWindows().join(QStringLiteral(", ")).toStdString();
        }
    }

    // The application's top-level windows on show, by name.
    static QStringList shownWindows()
    {
        QStringList names;
        Held root = hold(AtspiTree::appOf(s_run->pid()));
        if (!root)
            return names;
        atspi_accessible_clear_cache(root.get());
        const gint n = atspi_accessible_get_child_count(root.get(), nullptr);
        for (gint i = 0; i < n; ++i) {
            Held w = hold(atspi_accessible_get_child_at_index(root.get(), i, nullptr));
            if (w && hasState(w.get(), ATSPI_STATE_SHOWING))
                names << nameOf(w.get());
        }
        return names;
    }

    // The application's top-level window of that name that is on show.
    static Held windowNamed(const QString& name)
    {
        Held root = hold(AtspiTree::appOf(s_run->pid()));
        if (!root)
            return hold(nullptr);
        atspi_accessible_clear_cache(root.get());
        const gint n = atspi_accessible_get_child_count(root.get(), nullptr);
        for (gint i = 0; i < n; ++i) {
            Held w = hold(atspi_accessible_get_child_at_index(root.get(), i, nullptr));
            if (w && nameOf(w.get()) == name && hasState(w.get(), ATSPI_STATE_SHOWING))
                return w;
        }
        return hold(nullptr);
    }

    // That window once it is on show and has the keyboard (keys go where the
    // window manager put the focus), or nullptr.
    static Held activeWindow(const QString& name)
    {
        Held found = hold(nullptr);
        spinUntil([&] {
            found = windowNamed(name);
            return found && hasState(found.get(), ATSPI_STATE_ACTIVE);
        }, patienceMs);
        return found && hasState(found.get(), ATSPI_STATE_ACTIVE) ? std::move(found) : hold(nullptr);
    }

    static bool windowGone(const QString& name)
    {
        return spinUntil([&] { return !windowNamed(name); }, patienceMs);
    }

    // True once the main window is the only one on show and has the keyboard.
    static bool mainWindowAlone()
    {
        return spinUntil([] {
            if (shownWindows() != QStringList {QStringLiteral("Vocelle")})
                return false;
            Held main = windowNamed(QStringLiteral("Vocelle"));
            return main && hasState(main.get(), ATSPI_STATE_ACTIVE);
        }, patienceMs);
    }

    // The window on show that holds an element of that name.
    static QString windowHolding(const QString& name)
    {
        for (const QString& window : shownWindows()) {
            Held w = windowNamed(window);
            if (w && holds(w.get(), name))
                return window;
        }
        return {};
    }

    static bool run(const Step& step, QString* why)
    {
        const QString name = QString::fromUtf8(step.name);
        switch (step.kind) {
        case Step::sidebar:
        case Step::press:
            // The application has acted on a press by the time it answers it;
            // the element may still be on its way (a sheet that opens).
            if (spinUntil([&] { return s_ui->press(step.role, name); }, patienceMs))
                return true;
            return *why = QStringLiteral("nothing to press named ") + name, false;
        case Step::key:
            if (step.modifier)
                AppUi::chord(step.modifier, step.keysym);
            else
                AppUi::tap(step.keysym);
            return true;
        case Step::type: {
            // The keys go to the window that has the keyboard.
            QString window;
            spinUntil([&] { return !(window = windowHolding(name)).isEmpty(); }, patienceMs);
            if (window.isEmpty() || !activeWindow(window))
                return *why = QStringLiteral("no field to type into named ") + name, false;
            if (!s_ui->typeInPlace(name, QString::fromUtf8(step.text)))
                return *why = QStringLiteral("could not type into ") + name, false;
            return true;
        }
        }
        return false;
    }

    // Waits until every name the place lists is in the window's tree (some
    // screens fill their lists after they show); the ones still missing.
    static QStringList missingNames(AtspiAccessible* window, const Place& place)
    {
        QList<const char*> names;
        names << QList<const char*>(place.reaches.begin(), place.reaches.end())
              << QList<const char*>(place.disabled.begin(), place.disabled.end())
              << QList<const char*>(place.reads.begin(), place.reads.end());
        for (const Press& p : place.presses)
            names << p.name;
        QStringList missing;
        spinUntil([&] {
            missing.clear();
            atspi_accessible_clear_cache(window);
            for (const char* name : names) {
                if (!holds(window, QString::fromUtf8(name)))
                    missing << QString::fromUtf8(name);
            }
            return missing.isEmpty();
        }, patienceMs);
        return missing;
    }

    // Where the keyboard is when the place opens: its first field or its
    // default button.
    static QString focusedName(AtspiAccessible* window, const char* expected)
    {
        QString focused;
        spinUntil([&] {
            atspi_accessible_clear_cache(window);
            Held acc = hold(focusedIn(window));
            focused = acc ? nameOf(acc.get()) : QString();
            return focused == QString::fromUtf8(expected);
        }, patienceMs);
        return focused;
    }

    // How many controls of the window on show can take the keyboard: those
    // that act or take text (static texts say they are focusable too, for a
    // reader's caret, and offer only that).
    static int controls(AtspiAccessible* window)
    {
        int count = 0;
        walk(window, [&](AtspiAccessible* acc) {
            if (acc != window && !hasState(acc, ATSPI_STATE_SHOWING))
                return false;
            if (acc != window && hasState(acc, ATSPI_STATE_FOCUSABLE) && hasState(acc, ATSPI_STATE_SENSITIVE)
                && (hasState(acc, ATSPI_STATE_EDITABLE)
                    || !QStringList {QString(), QStringLiteral("setfocus")}.contains(firstActionOf(acc).toLower())))
                ++count;
            return true;
        });
        return count;
    }

    // One Tab (Shift+Tab with `back`) and the element the bus then reports
    // focused (a new reference), once it says so; nullptr when nothing is.
    // A Tab that moves nothing (a window of one control) is told of by no
    // event, which there is only given `graceMs` to come.
    static AtspiAccessible* moveFocus(bool back, int graceMs = patienceMs)
    {
        const int before = s_focus->events();
        if (back)
            AppUi::chord(XK_Shift_L, XK_Tab);
        else
            AppUi::tap(XK_Tab);
        spinUntil([&] {
            if (s_focus->events() == before)
                return false;
            Held now = hold(s_focus->current());
            return now && hasState(now.get(), ATSPI_STATE_FOCUSED);
        }, graceMs);
        return s_focus->current();
    }

    struct Round {
        QList<Focused> controls;
        QStringList faults;
        bool closed = false;
    };

    // Tab round the window until it comes back to the first control it
    // came to; each control on the way on show, named and inside it.
    static Round tabRound(AtspiAccessible* window)
    {
        const Rect bounds = extentsOf(window); // a call to the application...
        deliverEvents();                       // ...so nothing of before is still to come
        s_focus->restart(focusedIn(window));
        const int graceMs = controls(window) > 1 ? patienceMs : 1000;
        Round round;
        for (int i = 0; i < 80 && !round.closed; ++i) {
            Held acc = hold(moveFocus(false, graceMs));
            if (!acc) {
                round.faults << QStringLiteral("Tab %1 focused nothing the bus was told of").arg(i + 1);
                continue;
            }
            const Focused f {atspi_accessible_get_role(acc.get(), nullptr), nameOf(acc.get())};
            if (!round.controls.isEmpty() && f == round.controls.first()) {
                round.closed = true;
                continue;
            }
            if (!hasState(acc.get(), ATSPI_STATE_SHOWING))
                round.faults << f.describe() + QStringLiteral(" is focused but not on show");
            if (f.name.trimmed().isEmpty())
                round.faults << QStringLiteral("a focused ") + f.describe() + QStringLiteral(" has no name");
            if (!extentsOf(acc.get()).inside(bounds))
                round.faults << f.describe() + QStringLiteral(" is focused outside its window");
            round.controls << f;
        }
        return round;
    }

    // Presses the place's buttons through their default action: each says
    // Press and brings up what it says, which then closes again.
    static void pressEach(AtspiAccessible* window, const Place& place)
    {
        const QString placeWindow = QString::fromUtf8(place.window);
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
                    atspi_accessible_clear_cache(window);
                    return holds(window, QString::fromUtf8(p.shows));
                }, patienceMs);
                EXPECT_TRUE(shown) << p.name << " did not bring up " << p.shows;
                continue;
            }
            // Escape goes to the window with the keyboard: the one opened,
            // once the window manager has given it the keyboard.
            const QString opens = QString::fromUtf8(p.opens);
            const bool opened = activeWindow(opens) != nullptr;
            EXPECT_TRUE(opened) << p.name << " did not bring up " << p.opens << " with the keyboard in it";
            if (!opened)
                continue;
            if (p.close.empty())
                AppUi::tap(XK_Escape);
            QString why;
            for (const Step& step : p.close)
                ASSERT_TRUE(run(step, &why)) << why.toStdString();
            EXPECT_TRUE(windowGone(opens)) << "closing left " << p.opens << " open";
            ASSERT_TRUE(activeWindow(placeWindow)) << "the keyboard did not come back to " << place.window;
        }
    }

    static inline WindowManager* s_wm = nullptr;
    static inline FocusWatch* s_focus = nullptr;
    static inline EndToEndRun* s_run = nullptr;
    static inline AppUi* s_ui = nullptr;
    static inline QString s_failure;
    static inline bool s_leftClean = true;
};

TEST_P(AccessibilityWalk, TabGoesRoundNamedControlsAndHiddenThingsStayOutOfTheTree)
{
    const Place& place = GetParam();
    QString why;
    for (const Step& step : place.open)
        ASSERT_TRUE(run(step, &why)) << why.toStdString();
    const Held held = activeWindow(QString::fromUtf8(place.window));
    ASSERT_TRUE(held) << "no window named " << place.window << " with the keyboard in it";
    AtspiAccessible* window = held.get();
    // It opens with the keyboard on its first field or default button.
    if (place.opensOn) {
        EXPECT_EQ(focusedName(window, place.opensOn).toStdString(), place.opensOn)
            << "it opens with the keyboard elsewhere";
    }

    // What is written is read.
    const QStringList missing = missingNames(window, place);
    for (const char* text : place.reads)
        EXPECT_FALSE(missing.contains(QString::fromUtf8(text))) << "\"" << text << "\" is not in the tree";

    // Nothing hidden in the tree: a screen reader would read it out. (What
    // is scrolled out of the window is not on show either, but it is there
    // to be scrolled to.)
    const Rect bounds = extentsOf(window);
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

    // What is drawn disabled says so.
    for (const char* name : place.disabled) {
        bool found = false;
        walk(window, [&](AtspiAccessible* acc) {
            if (found || nameOf(acc) != QString::fromUtf8(name))
                return !found;
            found = true;
            EXPECT_FALSE(hasState(acc, ATSPI_STATE_ENABLED) || hasState(acc, ATSPI_STATE_SENSITIVE))
                << name << " is drawn disabled but reads as enabled";
            return false;
        });
        EXPECT_TRUE(found) << "nothing named " << name;
    }

    // Round with Tab, then back with Shift+Tab.
    const Round round = tabRound(window);
    QStringList faults = round.faults;
    // A focus that never moved is a place of one control, which it names, or
    // a keyboard that reaches nothing.
    if (s_focus->events() == 0) {
        const bool single = round.controls.size() == 1
            && std::any_of(place.reaches.begin(), place.reaches.end(),
                           [&](const char* name) { return round.controls.first().name == QString::fromUtf8(name); });
        if (!single)
            faults << QStringLiteral("Tab never moved the focus");
    }
    EXPECT_TRUE(round.closed) << "Tab never came back to the first control; went through "
                              << describeAll(round.controls).toStdString();
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QStringLiteral("\n")).toStdString();
    for (const char* name : place.reaches) {
        const bool reached = std::any_of(round.controls.begin(), round.controls.end(),
                                         [&](const Focused& f) { return f.name == QString::fromUtf8(name); });
        EXPECT_TRUE(reached) << "Tab never comes to " << name;
    }
    if (round.closed && round.controls.size() > 1) {
        // From the first control Shift+Tab goes to the last, and so on back
        // round to the first.
        QList<Focused> back;
        for (qsizetype i = 0; i < round.controls.size(); ++i) {
            if (Held acc = hold(moveFocus(true)))
                back << Focused {atspi_accessible_get_role(acc.get(), nullptr), nameOf(acc.get())};
        }
        const QList<Focused> expected(round.controls.rbegin(), round.controls.rend());
        EXPECT_TRUE(back == expected) << "Shift+Tab takes another way round: " << describeAll(back).toStdString();
    }

    pressEach(window, place);
    if (HasFatalFailure())
        return;

    for (const Step& step : place.close)
        ASSERT_TRUE(run(step, &why)) << why.toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryPlace, AccessibilityWalk, ::testing::ValuesIn(places()),
                         [](const ::testing::TestParamInfo<Place>& info) { return std::string(info.param.name); });

} // namespace
