// The X server going away under Vocelle (a logout, a crashed server) while
// it is idle, listening or transcribing: it leaves without crashing (no
// signal, no crash report for the next start) and its files stay whole. A
// take listening or being transcribed is finished first and kept in the
// history. Its threads find the display gone at about the same time as the
// main thread; Vocelle pinned to one processor, with busy threads beside
// it, lets any of them get there first.
#include "e2e/EndToEndRun.h"
#include "e2e/SpokenDictation.h"
#include "platform/SwaySession.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryFile>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <atomic>
#include <csignal>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sched.h>

#include <gtest/gtest.h>

namespace {

const QString modelsDir = QStringLiteral(VOCELLE_TEST_MODELS_DIR);

// An X server of the test's own, which it may end.
class PrivateXServer {
public:
    bool start()
    {
        QTemporaryFile number;
        if (!number.open())
            return false;
        process_.setStandardOutputFile(QProcess::nullDevice());
        process_.setStandardErrorFile(QProcess::nullDevice());
        // -displayfd writes the number it picked to a file descriptor: here
        // standard output, kept apart by a shell.
        process_.start(QStringLiteral("sh"), {QStringLiteral("-c"),
            QStringLiteral("exec Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp +extension XTEST 3>'%1'")
                .arg(number.fileName())});
        if (!process_.waitForStarted(5000))
            return false;
        const bool up = spinUntil([&] {
            QFile f(number.fileName());
            return f.open(QIODevice::ReadOnly) && f.readAll().trimmed().size() > 0;
        }, 20000);
        if (!up)
            return false;
        QFile f(number.fileName());
        f.open(QIODevice::ReadOnly);
        display_ = QStringLiteral(":") + QString::fromLatin1(f.readAll().trimmed());
        return true;
    }
    ~PrivateXServer()
    {
        if (keys_)
            XCloseDisplay(keys_);
        stopProcess(process_, 3000);
    }

    QString display() const { return display_; }

    // The dictation shortcut on this server's keyboard.
    void shortcut(bool down)
    {
        if (!keys_)
            keys_ = XOpenDisplay(display_.toLatin1().constData());
        if (!keys_)
            return;
        const KeySym order[] = {XK_Super_L, XK_Shift_L, XK_space};
        for (int i = 0; i < 3; ++i) {
            const KeySym sym = order[down ? i : 2 - i];
            XTestFakeKeyEvent(keys_, XKeysymToKeycode(keys_, sym), down ? True : False, CurrentTime);
        }
        XSync(keys_, False);
    }

    // The server dies: the connections of its clients end at once.
    void kill()
    {
        // Our own connection goes first: Xlib ends a process whose server
        // went away.
        if (keys_) {
            XCloseDisplay(keys_);
            keys_ = nullptr;
        }
        ::kill(pid_t(process_.processId()), SIGKILL);
        process_.waitForFinished(5000);
    }

private:
    QProcess process_;
    QString display_;
    Display* keys_ = nullptr;
};

// Busy threads on one processor, beside a process pinned to it.
class BusyProcessor {
public:
    explicit BusyProcessor(int threads)
    {
        cpu_set_t mine;
        CPU_ZERO(&mine);
        sched_getaffinity(0, sizeof mine, &mine);
        for (int i = CPU_SETSIZE - 1; i >= 0; --i) {
            if (CPU_ISSET(i, &mine)) {
                cpu_ = i;
                break;
            }
        }
        for (int i = 0; i < threads; ++i) {
            threads_.emplace_back([this] {
                cpu_set_t one;
                CPU_ZERO(&one);
                CPU_SET(cpu_, &one);
                pthread_setaffinity_np(pthread_self(), sizeof one, &one);
                while (!stop_.load(std::memory_order_relaxed)) { }
            });
        }
    }
    ~BusyProcessor()
    {
        stop_ = true;
        for (std::thread& t : threads_)
            t.join();
    }
    // Every thread of `pid` on that processor; new ones follow them there.
    bool pin(qint64 pid) const
    {
        return QProcess::execute(QStringLiteral("taskset"), {QStringLiteral("-a"), QStringLiteral("-p"),
            QStringLiteral("-c"), QString::number(cpu_), QString::number(pid)}) == 0;
    }

private:
    int cpu_ = 0;
    std::atomic<bool> stop_ {false};
    std::vector<std::thread> threads_;
};

class DisplayLoss : public SpokenDictation {
protected:
    enum class Phase { idle, listening, transcribing, transcribingOnOneBusyProcessor };

    void loseTheDisplay(Phase phase)
    {
        PrivateXServer x;
        ASSERT_TRUE(x.start()) << "Xvfb did not start";
        EndToEndRun::Setup s;
        s.speechFile = modelsDir + QStringLiteral("/whisper-tiny.bin");
        s.languageModelFile = modelsDir + QStringLiteral("/llama-tiny.gguf");
        s.style = QStringLiteral("raw");
        s.environment = {{QStringLiteral("DISPLAY"), x.display()}, {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")}};
        EndToEndRun run(s);
        QString why;
        ASSERT_TRUE(run.start(&why)) << why.toStdString();

        // One dictation first, so there is a history to keep whole.
        const auto dictate = [&](bool finish) {
            const qsizetype from = run.statuses().size();
            x.shortcut(true);
            if (!run.waitForStatus(QStringLiteral("Listening\u2026"), 10000, from))
                return false;
            EndToEndRun::playAndWait(speech);
            if (finish)
                x.shortcut(false);
            return true;
        };
        ASSERT_TRUE(dictate(true)) << run.appOutput().toStdString();
        ASSERT_EQ(run.historyWith(1).size(), 1) << run.appOutput().toStdString();
        ASSERT_TRUE(run.waitForStatus(QStringLiteral("Ready"), 60000, run.statuses().size() - 1));

        std::unique_ptr<BusyProcessor> busy;
        if (phase == Phase::transcribingOnOneBusyProcessor) {
            busy = std::make_unique<BusyProcessor>(2);
            ASSERT_TRUE(busy->pin(run.pid()));
        }
        if (phase == Phase::listening) {
            ASSERT_TRUE(dictate(false));
        } else if (phase != Phase::idle) {
            ASSERT_TRUE(dictate(true));
            // Killed as soon as the recording has ended.
            const qsizetype from = run.statuses().size();
            ASSERT_TRUE(spinUntil([&] {
                return run.statusTexts(from).join(QLatin1Char('|')).contains(QStringLiteral("Transcribing"))
                    || run.statusTexts(from).contains(QStringLiteral("Ready"));
            }, 30000)) << run.statusTexts().join(QLatin1Char('|')).toStdString();
        }
        x.kill();
        ASSERT_TRUE(spinUntil([&] { return !run.running(); }, 60000)) << "still running without its X server";
        busy.reset();
        EXPECT_FALSE(run.endedBySignal()) << "ended by a signal\n" << run.appOutput().toStdString();
        EXPECT_FALSE(run.appOutput().contains(QStringLiteral("Vocelle crashed")));
        const QDir crashes(run.home() + QStringLiteral("/.vocelle/crashes"));
        EXPECT_TRUE(!crashes.exists() || crashes.entryList(QDir::Files).isEmpty())
            << crashes.entryList(QDir::Files).join(QLatin1Char(' ')).toStdString() << "\n"
            << run.appOutput().toStdString();
        // The files are whole: the history parses and holds the dictation.
        QFile history(run.home() + QStringLiteral("/.vocelle/history.json"));
        ASSERT_TRUE(history.open(QIODevice::ReadOnly));
        QJsonParseError error {};
        const QJsonDocument doc = QJsonDocument::fromJson(history.readAll(), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError);
        const QJsonArray kept = run.history();
        // A take listening or being transcribed is kept too.
        ASSERT_EQ(kept.size(), phase == Phase::idle ? 1 : 2) << run.appOutput().toStdString();
        EXPECT_FALSE(kept.first().toObject().value("text").toString().isEmpty());
    }
};

// The Wayland compositor going away while Vocelle listens on it.
TEST_F(DisplayLoss, CompositorEndsWhileListening)
{
    auto sway = std::make_unique<SwaySession>();
    QString why;
    ASSERT_TRUE(sway->start(&why)) << why.toStdString();
    EndToEndRun::Setup s;
    s.speechFile = modelsDir + QStringLiteral("/whisper-tiny.bin");
    s.languageModelFile = modelsDir + QStringLiteral("/llama-tiny.gguf");
    s.style = QStringLiteral("raw");
    s.environment = sway->clientEnvironment();
    EndToEndRun run(s);
    ASSERT_TRUE(run.start(&why)) << why.toStdString();
    ASSERT_TRUE(EndToEndRun::hotKeyCommand(QStringLiteral("toggle")));
    ASSERT_TRUE(run.waitForStatus(QStringLiteral("Listening\u2026"), 10000)) << run.appOutput().toStdString();
    EndToEndRun::playAndWait(speech);
    sway.reset();
    ASSERT_TRUE(spinUntil([&] { return !run.running(); }, 30000)) << "still running without its compositor";
    EXPECT_FALSE(run.endedBySignal()) << "ended by a signal\n" << run.appOutput().toStdString();
    const QDir crashes(run.home() + QStringLiteral("/.vocelle/crashes"));
    EXPECT_TRUE(!crashes.exists() || crashes.entryList(QDir::Files).isEmpty()) << run.appOutput().toStdString();
}

TEST_F(DisplayLoss, WhileIdle)
{
    loseTheDisplay(Phase::idle);
}

TEST_F(DisplayLoss, WhileListening)
{
    loseTheDisplay(Phase::listening);
}

TEST_F(DisplayLoss, WhileTranscribing)
{
    loseTheDisplay(Phase::transcribing);
}

TEST_F(DisplayLoss, WhileTranscribingOnOneBusyProcessor)
{
    loseTheDisplay(Phase::transcribingOnOneBusyProcessor);
}

} // namespace
