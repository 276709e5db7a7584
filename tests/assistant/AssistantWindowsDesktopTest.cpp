// The Ask AI window on a real X server with the tiny generated model: typed
// into with XTest, read back over AT-SPI, closed and reopened, and quit with
// the window open.
#include "fakes/AtspiTree.h"
#include "llm/LanguageModelCatalogue.h"
#include "platform/DesktopTarget.h"
#include "platform/DesktopTests.h"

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
        const AtspiRole role = atspi_accessible_get_role(acc, nullptr);
        if (name == QStringLiteral("Ask AI") && (role == ATSPI_ROLE_FRAME || role == ATSPI_ROLE_WINDOW))
            seen.windowShowing = hasState(acc, ATSPI_STATE_VISIBLE) && hasState(acc, ATSPI_STATE_SHOWING);
    });
    g_object_unref(root);
    return seen;
}

void type(const QString& text)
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
    const KeyCode enter = XKeysymToKeycode(d, XK_Return);
    XTestFakeKeyEvent(d, enter, True, CurrentTime);
    XTestFakeKeyEvent(d, enter, False, CurrentTime);
    XFlush(d);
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
