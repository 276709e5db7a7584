// Whole insertions into the applications people type in: GTK 3 and GTK 4
// fields, Chromium's input, textarea and contenteditable, a Qt Quick
// TextArea, terminals, Emacs, a window too busy to take the paste at once,
// and a dialog's button that takes no text; under openbox and, where the
// focused window must be found without a window manager, without one.
#include "fakes/AtspiTree.h"
#include "insertion/Paster.h"
#include "platform/Desktop.h"
#include "platform/DesktopTarget.h"
#include "platform/KeyEvents.h"
#include "platform/ProcessInfo.h"
#include "platform/DesktopTests.h"
#include "platform/X11ClipboardReader.h"
#include "platform/X11SelectionOwner.h"
#include "platform/X11SelectionReader.h"
#include "platform/X11WindowSystem.h"
#include "platform/SwaySession.h"

#include "platform/X11Connection.h"

#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QGuiApplication>

#include <QProcess>

#include <atomic>
#include <thread>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

using Paster::Result;

// Where the caret or selection sits before the paste, and what the field
// must hold after it: the text exactly once, in the right place.
struct Placement {
    const char* name;
    const char* before;
    int from;
    int to; // == from: a caret
    const char* insert;
    const char* after;
};
const Placement kPlacements[] = {
    {"caret in the middle", "one three", 4, 4, "two ", "one two three"},
    {"over a selection", "one bad three", 4, 7, "two", "one two three"},
    {"empty field", "", 0, 0, "Hello there.", "Hello there."},
};

QStringList gtkArgs(const char* gtk, const char* widget, const Placement& p)
{
    QStringList args {"--gtk", gtk, "--widget", widget, "--text", p.before};
    if (p.to > p.from)
        args << "--select" << QString::number(p.from) << QString::number(p.to);
    else
        args << "--caret" << QString::number(p.from);
    return args;
}

QString page(const char* element, const Placement& p)
{
    const QString field = element == QLatin1String("input")
        ? QStringLiteral("<input id=f size=40 value=\"%1\">").arg(p.before)
        : element == QLatin1String("textarea") ? QStringLiteral("<textarea id=f>%1</textarea>").arg(p.before)
                                                : QStringLiteral("<div id=f contenteditable>%1</div>").arg(p.before);
    return QStringLiteral(R"(<!doctype html><html><body>%1<script>
const f = document.getElementById('f');
const read = () => 'value' in f ? f.value : f.innerText;
const report = () => console.log('text ' + JSON.stringify([read()]));
f.addEventListener('input', report);
f.focus();
if (f.setSelectionRange) {
  f.setSelectionRange(%2, %3);
} else if (f.firstChild) {
  const r = document.createRange();
  r.setStart(f.firstChild, %2);
  r.setEnd(f.firstChild, %3);
  getSelection().removeAllRanges();
  getSelection().addRange(r);
}
report();
</script></body></html>)")
        .arg(field)
        .arg(p.from)
        .arg(p.to);
}

// The text of the target's focused field as the accessibility bus reads it.
std::optional<QString> focusedValue(const DesktopTarget& target)
{
    Accessibility& access = Desktop::accessibility();
    const AccessibleRef field = access.focusedElement(target.pid());
    return field ? access.value(field) : std::nullopt;
}

// The target's focused field reaches the accessibility bus, as it has long
// done in a program the user has had open: a new one's tree comes a moment
// after its window. (GTK 4's fields read empty there; their change reports
// tell of a paste.)
bool fieldOnTheBus(const DesktopTarget& target)
{
    return spinUntil([&] { return Desktop::accessibility().focusedElement(target.pid()) != nullptr; },
                     desktopPatienceMs);
}

// An editor's documents and whether a question of it (an alert) is the
// active window, as the accessibility bus shows them.
struct EditorState {
    int tabs = 0;
    bool questionActive = false;
};
EditorState editorState(qint64 pid)
{
    EditorState state;
    AtspiAccessible* app = AtspiTree::appOf(pid);
    if (!app)
        return state;
    atspi_accessible_clear_cache(app);
    AtspiTree::walk(app, [&](AtspiAccessible* acc) {
        AtspiStateSet* states = atspi_accessible_get_state_set(acc);
        const auto has = [&](AtspiStateType s) { return states && atspi_state_set_contains(states, s); };
        const AtspiRole role = atspi_accessible_get_role(acc, nullptr);
        const bool showing = acc == app || has(ATSPI_STATE_SHOWING);
        if (showing && role == ATSPI_ROLE_PAGE_TAB)
            ++state.tabs;
        if (role == ATSPI_ROLE_ALERT && has(ATSPI_STATE_ACTIVE))
            state.questionActive = true;
        if (states)
            g_object_unref(states);
        return showing;
    });
    g_object_unref(app);
    return state;
}

// A small image, as a user copies one.
QByteArray smallPng()
{
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(QColor(200, 30, 40));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// A selection as another X client reads it (this process answers for its
// own content meanwhile).
Clipboard::Item readAsAnotherClient(Clipboard::Selection which)
{
    std::optional<Clipboard::Item> item;
    std::atomic<bool> done = false;
    std::thread reader([&] {
        item = X11SelectionReader::read(which);
        done = true;
    });
    spinUntil([&] { return done.load(); }, desktopPatienceMs);
    reader.join();
    return item.value_or(Clipboard::Item {});
}

void setClipboardText(const QString& text)
{
    Desktop::clipboard().write({Clipboard::Item {{"text/plain", text.toUtf8()}}});
}

// Pastes into the frontmost application as the dictation does and checks
// the field and the recorded outcome.
void expectLandsOnce(DesktopTarget& target, const Placement& p, Result result, const std::string& what)
{
    SCOPED_TRACE(what + ", " + p.name);
    setClipboardText("what the user copied");
    spinFor(200); // Qt Quick fields ask at once what the new clipboard holds
    const std::optional<RunningApp> front = Desktop::windowSystem().frontmostApp();
    ASSERT_TRUE(front);
    ASSERT_EQ(front->pid, target.app().pid);
    QElapsedTimer clock;
    clock.start();
    const auto out = QCoro::waitFor(Paster::paste(p.insert, front));
    EXPECT_EQ(out.result, result) << Paster::describe(out.result).toStdString();
    if (result == Result::confirmed) {
        EXPECT_LT(clock.elapsed(), 1000) << "confirmed only at the end of the schedule";
    }
    EXPECT_TRUE(target.waitForText(p.after)) << target.text().toStdString();
    spinFor(300); // a second copy would show up by now
    EXPECT_EQ(target.text(), p.after);
    if (result == Result::confirmed) {
        EXPECT_EQ(Desktop::clipboard().text(), "what the user copied");
    }
}

// The desktop's keys, typing the text where nothing can paste (as on GNOME
// on Wayland).
class TypingKeys final : public KeyEvents {
public:
    explicit TypingKeys(KeyEvents& keys) : m_keys(keys) {}
    bool available() override { return m_keys.available(); }
    void releaseHeldModifiers() override { m_keys.releaseHeldModifiers(); }
    bool post(Key key, bool down) override { return m_keys.post(key, down); }
    void flush() override { m_keys.flush(); }
    qsizetype typeText(const QString& text) override { return m_keys.typeText(text); }
    void releaseSpareKeys() override { m_keys.releaseSpareKeys(); }
    QCoro::Task<bool> delivered() override { return m_keys.delivered(); }
    bool typesInsteadOfPasting() override { return true; }

private:
    KeyEvents& m_keys;
};

class PasteTargets : public ::testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_DESKTOP();
        QString missing;
        ASSERT_TRUE(havePrograms({"openbox", "/usr/bin/python3", "chromium", "xfce4-terminal", "xterm", "emacs"},
                                 &missing))
            << missing.toStdString() << " is missing: run scripts/setup";
    }
};

TEST_F(PasteTargets, GtkFields)
{
    WindowManager wm;
    ASSERT_TRUE(wm.running());
    struct Kind {
        const char* gtk;
        const char* widget;
    };
    for (const Kind k : {Kind {"3", "entry"}, Kind {"3", "textview"}, Kind {"4", "entry"}, Kind {"4", "textview"}}) {
        for (const Placement& p : kPlacements) {
            DesktopTarget target;
            ASSERT_TRUE(target.startGtk(gtkArgs(k.gtk, k.widget, p)));
            target.focus();
            ASSERT_TRUE(fieldOnTheBus(target));
            expectLandsOnce(target, p, Result::confirmed, std::string("GTK ") + k.gtk + " " + k.widget);
        }
    }
}

TEST_F(PasteTargets, ChromiumFields)
{
    WindowManager wm;
    ASSERT_TRUE(wm.running());
    for (const char* element : {"input", "textarea", "contenteditable"}) {
        for (const Placement& p : kPlacements) {
            DesktopTarget target;
            ASSERT_TRUE(target.startChromium(page(element, p)));
            target.focus();
            ASSERT_TRUE(target.waitForText(p.before, desktopPatienceMs));
            // The page's tree reaches the accessibility bus.
            ASSERT_TRUE(spinUntil([&] { return focusedValue(target) == QString::fromUtf8(p.before); },
                                  desktopPatienceMs))
                << focusedValue(target).value_or(QStringLiteral("(nothing focused)")).toStdString();
            expectLandsOnce(target, p, Result::confirmed, std::string("Chromium ") + element);
        }
    }
}

TEST_F(PasteTargets, QtQuickTextArea)
{
    WindowManager wm;
    ASSERT_TRUE(wm.running());
    DesktopTarget target;
    ASSERT_TRUE(target.startTextField({"--quick", "--text", "one "}));
    target.focus();
    expectLandsOnce(target, {"caret at the end", "one ", 4, 4, "two", "one two"}, Result::confirmed,
                    "Qt Quick TextArea");
}

// Ctrl+V scrolls in Emacs and xterm takes no clipboard chord: Ctrl+Y, and
// Shift+Insert with the primary selection, which then holds the user's own
// selection again. Neither can be read back. An Emacs with a shell in it
// is no terminal.
TEST_F(PasteTargets, EmacsAndXtermGetTheKeysTheyPasteWith)
{
    WindowManager wm;
    ASSERT_TRUE(wm.running());
    DesktopTarget emacs;
    ASSERT_TRUE(emacs.startEmacs());
    emacs.focus();
    expectLandsOnce(emacs, {"Emacs", "", 0, 0, "Hello there.", "Hello there."}, Result::unconfirmed, "Emacs");

    // An Emacs that runs a shell (M-x shell) is an editor all the same:
    // lines go into its buffer.
    DesktopTarget withShell;
    ASSERT_TRUE(withShell.startEmacs(true));
    ASSERT_TRUE(spinUntil([&] { return ProcessInfo::holdsTerminal(withShell.pid()); }, desktopPatienceMs));
    withShell.focus();
    expectLandsOnce(withShell, {"Emacs", "", 0, 0, "Milk and eggs.\nBread.", "Milk and eggs.\nBread."},
                    Result::unconfirmed, "Emacs running a shell");

    DesktopTarget xterm;
    ASSERT_TRUE(xterm.startXterm());
    xterm.focus();
    ASSERT_EQ(xterm.app().appId, "xterm");
    // What the user last selected, in another program: back once pasted.
    X11SelectionOwner selected("PRIMARY", {{"UTF8_STRING", "picked text"}});
    ASSERT_TRUE(selected.owning());
    expectLandsOnce(xterm, {"xterm", "", 0, 0, "ls -l", "ls -l"}, Result::unconfirmed, "xterm");
    EXPECT_EQ(QGuiApplication::clipboard()->text(QClipboard::Selection), "picked text");
}

// A layout of another script in use (Russian after us) or alone (Hebrew):
// the chord's letter reaches the target as a "v" or a "y" all the same, so
// Emacs yanks, GTK pastes where its field is, and a terminal takes its
// Ctrl+Shift+V.
TEST_F(PasteTargets, PasteChordOnLayoutsOfAnotherScript)
{
    WindowManager wm;
    ASSERT_TRUE(wm.running());
    Display* dpy = X11Connection::display();
    const auto useLayout = [dpy](const QString& layouts, uint group) {
        QProcess::execute(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), layouts});
        XkbLockGroup(dpy, XkbUseCoreKbd, group);
        XSync(dpy, False);
        spinFor(300);
    };
    const std::shared_ptr<void> back(nullptr, [&](void*) { useLayout(QStringLiteral("us"), 0); });
    for (const auto& [layouts, group] : {std::pair {"us,ru", 1u}, std::pair {"il", 0u}}) {
        SCOPED_TRACE(layouts);
        useLayout(QString::fromLatin1(layouts), group);
        DesktopTarget emacs;
        ASSERT_TRUE(emacs.startEmacs());
        emacs.focus();
        expectLandsOnce(emacs, {"Emacs", "", 0, 0, "Hello there.", "Hello there."}, Result::unconfirmed, "Emacs");
        DesktopTarget gtk;
        ASSERT_TRUE(gtk.startGtk({QStringLiteral("--gtk"), QStringLiteral("3")}));
        gtk.focus();
        expectLandsOnce(gtk, {"GTK entry", "", 0, 0, "Hello there.", "Hello there."}, Result::confirmed, "GTK");
        // Ctrl+Shift+V, never a Ctrl+V byte for the shell.
        DesktopTarget terminal;
        ASSERT_TRUE(terminal.startXfceTerminal());
        terminal.focus();
        expectLandsOnce(terminal, {"xfce4-terminal", "", 0, 0, "ls -l", "ls -l"}, Result::unconfirmed, "terminal");
    }
}

// An xterm whose paste key does nothing: the text is typed, characters the
// keyboard layout lacks too, and the borrowed keys are given back.
TEST_F(PasteTargets, TextIsTypedWhereNoPasteKeyWorks)
{
    WindowManager wm;
    ASSERT_TRUE(wm.running());
    DesktopTarget xterm;
    ASSERT_TRUE(xterm.startXterm({"-xrm", "*VT100.translations: #override Shift <Key>Insert: bell()"}));
    xterm.focus();
    Display* dpy = X11Connection::display();
    int minCode = 0, maxCode = 0, perCode = 0;
    XDisplayKeycodes(dpy, &minCode, &maxCode);
    const auto keymap = [&] {
        KeySym* syms = XGetKeyboardMapping(dpy, KeyCode(minCode), maxCode - minCode + 1, &perCode);
        const QByteArray bytes(reinterpret_cast<const char*>(syms), (maxCode - minCode + 1) * perCode * int(sizeof(KeySym)));
        XFree(syms);
        return bytes;
    };
    const QByteArray before = keymap();
    const char* text = "Caf\u00e9 \u2014 na\u00efve, 50% off!";
    expectLandsOnce(xterm, {"xterm without paste keys", "", 0, 0, text, text}, Result::typed, "xterm");
    EXPECT_EQ(keymap(), before);
}

// Typed text with a line break: a chat's field, whose Return sends, gets
// both lines and sends nothing; a terminal, whose Return would run the
// first line, gets no keys at all, and the text waits whole on the
// clipboard for the terminal's own paste.
TEST_F(PasteTargets, TypedLineBreaksSendAndRunNothing)
{
    WindowManager wm;
    ASSERT_TRUE(wm.running());
    TypingKeys keys(Desktop::keyEvents());
    Paster::Services typing = Paster::desktop();
    typing.keys = &keys;
    const QString text = QStringLiteral("Milk and eggs.\nBread.");

    DesktopTarget chat;
    ASSERT_TRUE(chat.startTextField({"--chat"}));
    chat.focus();
    ASSERT_TRUE(fieldOnTheBus(chat));
    auto out = QCoro::waitFor(Paster::paste(text, Desktop::windowSystem().frontmostApp(), typing));
    EXPECT_EQ(out.result, Result::confirmed) << Paster::describe(out.result).toStdString();
    EXPECT_TRUE(chat.waitForText(text)) << chat.text().toStdString();
    EXPECT_TRUE(chat.sent().isEmpty()) << "Return sent " << chat.sent().join(QStringLiteral(" | ")).toStdString();

    DesktopTarget term;
    ASSERT_TRUE(term.startXfceTerminal());
    term.focus();
    setClipboardText("what the user copied");
    out = QCoro::waitFor(Paster::paste(text, Desktop::windowSystem().frontmostApp(), typing));
    EXPECT_EQ(out.result, Result::fallback) << Paster::describe(out.result).toStdString();
    EXPECT_EQ(out.how, "clipboard-only");
    EXPECT_EQ(Desktop::clipboard().text(), text);
    spinFor(300);
    EXPECT_TRUE(term.text().isEmpty()) << "keys went into the terminal: " << term.text().toStdString();
}

// Two lines go into no terminal, pasted or typed: xterm running sh, which
// has no bracketed paste (a pasted line runs), under its own class and under
// one nobody knows (whose paste chord does nothing, so the text used to be
// typed), and typed where nothing pastes. Nothing runs; the text waits whole
// on the clipboard.
TEST_F(PasteTargets, TwoLinesRunNothingInAnyTerminal)
{
    WindowManager wm;
    ASSERT_TRUE(wm.running());
    TypingKeys keys(Desktop::keyEvents());
    Paster::Services typing = Paster::desktop();
    typing.keys = &keys;
    struct Case {
        const char* name;
        QStringList options;
        bool typed;
    };
    const Case cases[] = {
        {"xterm", {}, false},
        {"xterm under a class of its own", {"-class", "Strange"}, false},
        {"xterm under a class of its own, typed", {"-class", "Strange"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString ran = dir.filePath("ran");
        const QString ready = dir.filePath("ready");
        DesktopTarget term;
        ASSERT_TRUE(term.startProgram("xterm", c.options + QStringList {"-e", "sh", "-c",
                                                                        QStringLiteral("touch '%1'; exec sh").arg(ready)}));
        ASSERT_TRUE(spinUntil([&] { return QFile::exists(ready); }, desktopPatienceMs));
        term.focus();
        const std::optional<RunningApp> front = Desktop::windowSystem().frontmostApp();
        ASSERT_TRUE(front);
        ASSERT_EQ(front->pid, term.pid());
        const QString text = QStringLiteral("touch '%1'\necho second").arg(ran);
        const auto out = QCoro::waitFor(Paster::paste(text, front, c.typed ? typing : Paster::desktop()));
        EXPECT_EQ(out.how, "clipboard-only") << Paster::describe(out.result).toStdString();
        EXPECT_EQ(Desktop::clipboard().text(), text);
        EXPECT_FALSE(spinUntil([&] { return QFile::exists(ran); }, 1500)) << "the first line ran";
    }
}

// A window busy for three seconds from the first key: the paste is reported
// failed at the end of the check, is not written in as well, and is reported
// as landed late once the window takes it.
TEST_F(PasteTargets, BusyWindowTakesThePasteLate)
{
    WindowManager wm;
    ASSERT_TRUE(wm.running());
    DesktopTarget target;
    const Placement p = kPlacements[0];
    ASSERT_TRUE(target.startGtk(gtkArgs("3", "entry", p) + QStringList {"--busy-on-key", "3000"}));
    target.focus();
    setClipboardText("what the user copied");
    spinFor(200);
    const auto front = Desktop::windowSystem().frontmostApp();
    ASSERT_TRUE(front);
    QElapsedTimer clock;
    clock.start();
    const auto out = QCoro::waitFor(Paster::paste(p.insert, front));
    EXPECT_EQ(out.result, Result::failed) << Paster::describe(out.result).toStdString();
    EXPECT_LT(clock.elapsed(), 3000);
    ASSERT_TRUE(out.late);
    EXPECT_TRUE(spinUntil([&] { return out.late->landed(); }, desktopPatienceMs));
    EXPECT_TRUE(target.waitForText(p.after)) << target.text().toStdString();
    spinFor(300);
    EXPECT_EQ(target.text(), p.after);
    EXPECT_EQ(Desktop::clipboard().text(), "what the user copied");
}

// Mousepad asks whether to save a closed document; started again, it opens
// a tab in its running window, behind that question. The paste goes to the
// question, which takes no text: the text stays on the clipboard, nothing
// is typed into the question's buttons.
TEST_F(PasteTargets, EditorWithItsQuestionInFrontGetsTheFallback)
{
    QString missing;
    ASSERT_TRUE(havePrograms({"mousepad"}, &missing)) << "mousepad is missing: run scripts/setup";
    WindowManager wm;
    ASSERT_TRUE(wm.running());
    DesktopTarget editor;
    ASSERT_TRUE(editor.startProgram("mousepad", {}));
    editor.focus();
    setClipboardText("what the user copied");
    spinFor(200);
    auto out = QCoro::waitFor(Paster::paste("first words", Desktop::windowSystem().frontmostApp()));
    EXPECT_EQ(out.result, Result::confirmed) << Paster::describe(out.result).toStdString();

    // Ctrl+W closes the changed document: the question comes up.
    Display* dpy = X11Connection::display();
    for (const auto& [sym, down] : {std::pair {XK_Control_L, true}, {XK_w, true}, {XK_w, false}, {XK_Control_L, false}})
        XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, sym), down, CurrentTime);
    XSync(dpy, False);
    ASSERT_TRUE(spinUntil([&] { return editorState(editor.pid()).questionActive; }, desktopPatienceMs))
        << "no question came up";
    // The second start hands a new document to the running process and
    // ends; its tab opens behind the question.
    QProcess again;
    again.start("mousepad", {});
    ASSERT_TRUE(again.waitForFinished(desktopPatienceMs));
    ASSERT_TRUE(spinUntil([&] {
        const EditorState now = editorState(editor.pid());
        return now.tabs == 2 && now.questionActive;
    }, desktopPatienceMs)) << "no second document behind the question";
    const auto front = Desktop::windowSystem().frontmostApp();
    ASSERT_TRUE(front);
    EXPECT_EQ(front->pid, editor.pid()); // the running process shows it
    out = QCoro::waitFor(Paster::paste("second words", front));
    EXPECT_EQ(out.result, Result::failed) << Paster::describe(out.result).toStdString();
    EXPECT_EQ(Desktop::clipboard().text(), "second words");
}

TEST_F(PasteTargets, TerminalGetsItsOwnPasteChord)
{
    WindowManager wm;
    ASSERT_TRUE(wm.running());
    DesktopTarget term;
    ASSERT_TRUE(term.startXfceTerminal());
    term.focus();
    // Terminals are not read back: pasted, unconfirmed; the terminal took
    // the text, and the user's copy is back.
    expectLandsOnce(term, {"terminal", "", 0, 0, "ls -l", "ls -l"}, Result::unconfirmed, "xfce4-terminal");
    EXPECT_EQ(Desktop::clipboard().text(), "what the user copied");
}

// Pastes that nothing reads back: xterm (which pastes the primary
// selection), a terminal, Chromium and a GTK window off the accessibility
// bus. Each target is seen to fetch the text (its X client asks for it):
// the user's own copy, text and image byte for byte, is on the clipboard
// again two seconds later, as after a confirmed paste, and so is the
// user's selection.
TEST_F(PasteTargets, TheUsersCopyComesBackWhereverTheTargetTookTheText)
{
    WindowManager wm;
    ASSERT_TRUE(wm.running());
    const QByteArray png = smallPng();
    const QByteArray users = "the user's own copy";
    const QString text = QStringLiteral("hello there");
    struct Case {
        const char* name;
        std::function<bool(DesktopTarget&)> start;
    };
    const Case cases[] = {
        {"xterm", [](DesktopTarget& t) { return t.startXterm(); }},
        {"xfce4-terminal", [](DesktopTarget& t) { return t.startXfceTerminal(); }},
        {"Chromium off the accessibility bus",
         [](DesktopTarget& t) { return t.startChromium(page("input", kPlacements[2]), false) && t.waitForText(""); }},
        {"a GTK window off the accessibility bus",
         [](DesktopTarget& t) {
             ScopedEnvironment offTheBus({{QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1")}});
             return t.startGtk({"--gtk", "3"});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DesktopTarget target;
        ASSERT_TRUE(c.start(target));
        target.focus();
        X11SelectionOwner copied("CLIPBOARD", {{"UTF8_STRING", users}, {"image/png", png}});
        X11SelectionOwner selected("PRIMARY", {{"UTF8_STRING", "picked text"}});
        ASSERT_TRUE(copied.owning() && selected.owning());
        const std::optional<RunningApp> front = Desktop::windowSystem().frontmostApp();
        ASSERT_TRUE(front && front->pid == target.pid());
        const auto out = QCoro::waitFor(Paster::paste(text, front));
        EXPECT_EQ(out.result, Result::unconfirmed) << Paster::describe(out.result).toStdString();
        EXPECT_FALSE(out.keptOnClipboard);
        EXPECT_TRUE(target.waitForText(text)) << target.text().toStdString();
        spinFor(2000);
        const Clipboard::Item now = readAsAnotherClient(Clipboard::Selection::clipboard);
        EXPECT_TRUE(now.contains({"text/plain", users})) << "the user's text is not back";
        EXPECT_TRUE(now.contains({"image/png", png})) << "the user's image is not back";
        EXPECT_TRUE(readAsAnotherClient(Clipboard::Selection::primary).contains({"text/plain", "picked text"}));
    }
}

// A dialog's button has the focus: no keys go in (they would press it),
// and the text is left to paste by hand.
TEST_F(PasteTargets, ButtonThatTakesNoTextGetsNoKeys)
{
    WindowManager wm;
    ASSERT_TRUE(wm.running());
    DesktopTarget dialog;
    ASSERT_TRUE(dialog.startGtk({"--gtk", "3", "--widget", "button"}));
    dialog.focus();
    ASSERT_TRUE(fieldOnTheBus(dialog));
    setClipboardText("what the user copied");
    const auto out = QCoro::waitFor(Paster::paste("lost words", Desktop::windowSystem().frontmostApp()));
    // A fallback, not a failed paste: no paste was tried.
    EXPECT_EQ(out.result, Result::fallback) << Paster::describe(out.result).toStdString();
    EXPECT_EQ(out.how, "clipboard-only");
    EXPECT_EQ(Desktop::clipboard().text(), "lost words"); // to paste by hand
}

// A clipboard manager reads every new content the moment it is offered: its
// reads are no paste. Into a window that draws its own content the paste
// still fails and is offered; into a field it still lands, confirmed, and
// the user's copy comes back.
TEST_F(PasteTargets, ClipboardManagerReadsAreNoPaste)
{
    WindowManager wm;
    ASSERT_TRUE(wm.running());
    X11ClipboardReader reader;
    ASSERT_TRUE(reader.running());
    {
        DesktopTarget canvas;
        ASSERT_TRUE(canvas.startGtk({"--gtk", "3", "--widget", "canvas"}));
        canvas.focus();
        setClipboardText("what the user copied");
        ASSERT_TRUE(spinUntil([&] { return reader.reads() >= 1; }, 3000));
        const int reads = reader.reads();
        const auto out = QCoro::waitFor(Paster::paste("lost words", Desktop::windowSystem().frontmostApp()));
        EXPECT_EQ(out.result, Result::failed) << Paster::describe(out.result).toStdString();
        EXPECT_EQ(out.how, "clipboard-only");
        EXPECT_GT(reader.reads(), reads) << "the reader did not read the paste";
        ASSERT_TRUE(out.late);
        spinFor(500);
        EXPECT_FALSE(out.late->landed()) << "a reader's fetch taken for the paste landing late";
        EXPECT_EQ(Desktop::clipboard().text(), "lost words");
    }
    DesktopTarget field;
    ASSERT_TRUE(field.startGtk(gtkArgs("3", "entry", kPlacements[0])));
    field.focus();
    expectLandsOnce(field, kPlacements[0], Result::confirmed, "GTK 3 entry with a clipboard reader");
}

TEST_F(PasteTargets, WithoutWindowManagerTheFocusedWindowIsTheTarget)
{
    ASSERT_FALSE(WindowManager::present());
    const Placement middle = kPlacements[0];
    for (const char* gtk : {"3", "4"}) {
        DesktopTarget target;
        ASSERT_TRUE(target.startGtk(gtkArgs(gtk, "entry", middle)));
        target.focus(false);
        const auto front = Desktop::windowSystem().frontmostApp();
        ASSERT_TRUE(front);
        EXPECT_EQ(front->pid, target.pid());
        EXPECT_EQ(front->window, target.window());
        expectLandsOnce(target, middle, Result::confirmed, std::string("GTK ") + gtk + " entry without a window manager");
    }

    DesktopTarget term;
    ASSERT_TRUE(term.startXfceTerminal());
    term.focus(false);
    const auto front = Desktop::windowSystem().frontmostApp();
    ASSERT_TRUE(front);
    EXPECT_TRUE(Paster::terminalBundleIDs().contains(front->appId)) << front->appId.toStdString();
    // Ctrl+Shift+V: the text, not a literal ^V.
    expectLandsOnce(term, {"terminal", "", 0, 0, "echo hi", "echo hi"}, Result::unconfirmed,
                    "xfce4-terminal without a window manager");
}

} // namespace
