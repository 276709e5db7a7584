// The Ask AI and Brainstorm windows on a real X server with the tiny
// generated model: typed into with XTest, read back over AT-SPI, closed and
// reopened (under openbox too), and quit with a window open.
#include "fakes/AtspiTree.h"
#include "llm/LanguageModelCatalogue.h"
#include "platform/DesktopTarget.h"
#include "platform/DesktopTests.h"
#include "platform/WindowStack.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#undef signals
#include <atspi/atspi.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <functional>

namespace {

using AtspiTree::appOf;
using AtspiTree::nameOf;

void walk(AtspiAccessible* acc, const std::function<void(AtspiAccessible*)>& visit, int depth = 0)
{
    if (depth > 40)
        return;
    visit(acc);
    const gint n = atspi_accessible_get_child_count(acc, nullptr);
    for (gint i = 0; i < n; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(acc, i, nullptr);
        if (!child)
            continue;
        walk(child, visit, depth + 1);
        g_object_unref(child);
    }
}

struct Seen {
    QStringList bubbles;     // "You: …" and "Assistant: …", in order
    bool fieldFocused = false;
    bool windowShowing = false; // the "Ask AI" window is on screen
    QString brainstorm;         // the Brainstorm editor's text
    bool brainstormFocused = false;
};

bool hasState(AtspiAccessible* acc, AtspiStateType state)
{
    AtspiStateSet* states = atspi_accessible_get_state_set(acc);
    const bool has = states && atspi_state_set_contains(states, state);
    if (states)
        g_object_unref(states);
    return has;
}

Seen read(qint64 pid)
{
    Seen seen;
    AtspiAccessible* root = appOf(pid);
    if (!root)
        return seen;
    walk(root, [&](AtspiAccessible* acc) {
        const QString name = nameOf(acc);
        if (name.startsWith(QStringLiteral("You: ")) || name.startsWith(QStringLiteral("Assistant: ")))
            seen.bubbles << name;
        if (name == QStringLiteral("Message"))
            seen.fieldFocused = hasState(acc, ATSPI_STATE_FOCUSED);
        if (name == QStringLiteral("Brainstorm text")) {
            seen.brainstormFocused = hasState(acc, ATSPI_STATE_FOCUSED);
            if (AtspiText* text = atspi_accessible_get_text_iface(acc)) {
                gchar* all = atspi_text_get_text(text, 0, -1, nullptr);
                seen.brainstorm = QString::fromUtf8(all);
                g_free(all);
                g_object_unref(text);
            }
        }
        const AtspiRole role = atspi_accessible_get_role(acc, nullptr);
        if (name == QStringLiteral("Ask AI") && (role == ATSPI_ROLE_FRAME || role == ATSPI_ROLE_WINDOW))
            seen.windowShowing = hasState(acc, ATSPI_STATE_VISIBLE) && hasState(acc, ATSPI_STATE_SHOWING);
    });
    g_object_unref(root);
    return seen;
}

void type(const QString& text, bool enter = true)
{
    Display* d = XOpenDisplay(nullptr);
    ASSERT_TRUE(d);
    for (const QChar c : text) {
        const KeySym sym = c == QLatin1Char(' ') ? XK_space : XStringToKeysym(QString(c).toLatin1().constData());
        const KeyCode code = XKeysymToKeycode(d, sym);
        XTestFakeKeyEvent(d, code, True, CurrentTime);
        XTestFakeKeyEvent(d, code, False, CurrentTime);
        XFlush(d);
    }
    if (enter) {
        const KeyCode key = XKeysymToKeycode(d, XK_Return);
        XTestFakeKeyEvent(d, key, True, CurrentTime);
        XTestFakeKeyEvent(d, key, False, CurrentTime);
        XFlush(d);
    }
    XCloseDisplay(d);
}

class Host {
public:
    bool start(const QString& home)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        env.insert(QStringLiteral("VOCELLE_REDUCE_MOTION"), QStringLiteral("1"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setReadChannel(QProcess::StandardOutput);
        process.start(QStringLiteral(VOCELLE_ASSISTANT_HOST_PATH), {});
        return process.waitForStarted(10000) && waitForLine("ready", desktopPatienceMs);
    }
    void send(const char* command)
    {
        process.write(command);
        process.write("\n");
        process.waitForBytesWritten(1000);
    }
    bool waitForLine(const QByteArray& line, int ms)
    {
        return spinUntil([&] {
            output += process.readAllStandardOutput();
            return output.split('\n').contains(line);
        }, ms);
    }
    ~Host()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

    QProcess process;
    QByteArray output;
};

} // namespace

TEST(AssistantWindowsDesktop, ChatAnswersKeepsItsConversationAndLetsTheAppQuit)
{
    REQUIRE_DESKTOP();
    if (atspi_init() > 1)
        GTEST_SKIP() << "no accessibility bus";
    AtspiTree::patientCalls(desktopPatienceMs);

    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString models = home.filePath(QStringLiteral(".vocelle/models"));
    ASSERT_TRUE(QDir().mkpath(models));
    ASSERT_TRUE(QFile::link(QFileInfo(QStringLiteral(VOCELLE_TEST_MODELS_DIR "/llama-tiny.gguf")).absoluteFilePath(),
        models + QLatin1Char('/') + LanguageModelCatalogue::defaultModel().fileName));

    Host host;
    ASSERT_TRUE(host.start(home.path())) << host.output.toStdString();
    const qint64 pid = host.process.processId();
    host.send("chat");

    Seen seen;
    ASSERT_TRUE(spinUntil([&] { return (seen = read(pid)).fieldFocused && seen.windowShowing; }, desktopPatienceMs))
        << "the message field never took the keyboard focus";
    type(QStringLiteral("hello there"));
    const bool answered = spinUntil([&] {
        seen = read(pid);
        return seen.bubbles.size() == 2;
    }, 30000);
    ASSERT_TRUE(answered) << seen.bubbles.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(seen.bubbles[0], QStringLiteral("You: hello there"));
    EXPECT_TRUE(seen.bubbles[1].startsWith(QStringLiteral("Assistant: ")));
    EXPECT_GT(seen.bubbles[1].size(), QStringLiteral("Assistant: ").size());

    // Closing only hides the window; opening it again shows the same talk.
    const QStringList before = seen.bubbles;
    host.send("close-chat");
    EXPECT_TRUE(spinUntil([&] { return !read(pid).windowShowing; }, desktopPatienceMs)) << "the window did not close";
    host.send("chat");
    EXPECT_TRUE(spinUntil([&] { return (seen = read(pid)).windowShowing && seen.bubbles == before; },
                          desktopPatienceMs))
        << seen.bubbles.join(QStringLiteral(" | ")).toStdString();

    // With the window open, quitting finds no sheet to wait for.
    host.send("quit");
    EXPECT_TRUE(host.waitForLine("sheets 0", desktopPatienceMs)) << host.output.toStdString();
    ASSERT_TRUE(host.process.waitForFinished(15000));
    EXPECT_EQ(host.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(host.process.exitCode(), 0);
}

// Under a window manager: Brainstorm opens with its editor taking the keys,
// and a window the user maximised comes back maximised after a close.
TEST(AssistantWindowsDesktop, BrainstormTakesTheKeyboardAndReopensAsTheUserLeftIt)
{
    REQUIRE_DESKTOP();
    if (atspi_init() > 1)
        GTEST_SKIP() << "no accessibility bus";
    AtspiTree::patientCalls(desktopPatienceMs);
    WindowManager wm;
    ASSERT_TRUE(WindowManager::present()) << "openbox did not come up";

    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    Host host;
    ASSERT_TRUE(host.start(home.path())) << host.output.toStdString();
    const qint64 pid = host.process.processId();
    const auto board = [pid] { return WindowStack::titled(pid, QStringLiteral("Brainstorm")); };

    host.send("brainstorm");
    Seen seen;
    ASSERT_TRUE(spinUntil([&] { return board() && WindowStack::active() == board()->id
                                        && (seen = read(pid)).brainstormFocused; },
                          desktopPatienceMs))
        << "the Brainstorm editor never took the keyboard";
    type(QStringLiteral("first"), false);
    EXPECT_TRUE(spinUntil([&] { return (seen = read(pid)).brainstorm == QStringLiteral("first"); }, desktopPatienceMs))
        << seen.brainstorm.toStdString();

    WindowStack::maximize(board()->id);
    ASSERT_TRUE(spinUntil([&] { return board() && WindowStack::maximized(board()->id); }, desktopPatienceMs));
    WindowStack::close(board()->id);
    ASSERT_TRUE(spinUntil([&] { return !board(); }, desktopPatienceMs)) << "the window did not close";
    host.send("brainstorm");
    ASSERT_TRUE(spinUntil([&] { return board() && WindowStack::active() == board()->id; }, desktopPatienceMs));
    WindowStack::settle();
    EXPECT_TRUE(WindowStack::maximized(board()->id)) << "the window came back un-maximised";
    // Opening it again while it is open changes nothing either.
    host.send("brainstorm");
    EXPECT_TRUE(spinUntil([&] { return (seen = read(pid)).brainstormFocused; }, desktopPatienceMs));
    WindowStack::settle();
    EXPECT_TRUE(WindowStack::maximized(board()->id)) << "opening the open window un-maximised it";
    type(QStringLiteral(" second"), false);
    EXPECT_TRUE(spinUntil([&] { return (seen = read(pid)).brainstorm == QStringLiteral("first second"); },
                          desktopPatienceMs))
        << seen.brainstorm.toStdString();
}
