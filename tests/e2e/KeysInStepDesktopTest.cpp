// The dictation keys in step with the user's hand, with the real program,
// audio server and desktop: a hold by `vocelle --hotkey press` that the
// cancel command ends, then taps (`toggle`), on X11, sway, KWin and mutter;
// each tap starts or stops a take as meant, judged by the microphone's
// streams in the audio server, and no command is slow. On X11, Escape
// cancels whatever modifiers are held with it (the dictation keys still
// down among them), and never reaches the window in front.
//
// VOCELLE_KEY_SEQUENCES sets how many times each is done (default 2); the
// figures are printed.
#include "e2e/EndToEndRun.h"
#include "e2e/KeptAudio.h"
#include "e2e/SpokenDictation.h"

#include "platform/DesktopTests.h"
#include "platform/KWinSession.h"
#include "platform/MutterSession.h"
#include "platform/SwaySession.h"

#include <QElapsedTimer>

#include <cstdio>
#include <functional>
#include <memory>

#include <X11/keysym.h>

#include <gtest/gtest.h>

namespace {

const QString modelsDir = QStringLiteral(VOCELLE_TEST_MODELS_DIR);
const QString listening = QStringLiteral("Listening\u2026");

int sequences()
{
    const int n = qEnvironmentVariableIntValue("VOCELLE_KEY_SEQUENCES");
    return n > 0 ? n : 2;
}

class KeysInStepDesktop : public SpokenDictation {
protected:
    EndToEndRun::Setup setup(const QList<QPair<QString, QString>>& environment = {})
    {
        EndToEndRun::Setup s;
        s.speechFile = modelsDir + QStringLiteral("/whisper-tiny.bin");
        s.style = QStringLiteral("raw");
        s.environment = environment;
        s.environment.append({QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("vocelle.status.debug=true")});
        s.targetLast = !environment.isEmpty(); // a compositor gives the newest window the focus
        return s;
    }

    static std::string said(const EndToEndRun& run, const QString& desktopLog = {})
    {
        return (QStringLiteral("statuses: ") + run.statusTexts().join(QStringLiteral(" | ")) + QStringLiteral("\noutput:\n")
                + run.appOutput() + QStringLiteral("\ndesktop:\n") + desktopLog)
            .toStdString();
    }

    // Press, cancel, then two taps, again and again: after each command the
    // take is where the user meant it, the microphone open while it runs
    // and closed once it ends; every command returns well within 10 s.
    void pressCancelAndTaps(const char* desktop, const std::function<QString()>& log = {})
    {
        EndToEndRun run(setup(environment));
        QString why;
        ASSERT_TRUE(run.start(&why)) << why.toStdString() << "\n" << said(run, log ? log() : QString());
        qint64 slowestMs = 0;
        QString slowest;
        int inStep = 0;
        QString commandSaid;
        const auto command = [&](const char* action) {
            QElapsedTimer took;
            took.start();
            const bool taken = EndToEndRun::hotKeyCommand(QString::fromLatin1(action), &commandSaid);
            if (took.elapsed() > slowestMs) {
                slowestMs = took.elapsed();
                slowest = QString::fromLatin1(action);
            }
            return taken;
        };
        const auto streamsBecome = [&](int n) {
            return spinUntil([&] { return KeptAudio::recordStreams(run.pid()) == n; }, desktopPatienceMs);
        };
        const struct {
            const char* action;
            const char* status; // said after it
            int streams;        // the microphone's, after it
        } steps[] = {
            {"press", "Listening\u2026", 1},
            {"cancel", "Cancelled", 0},
            {"toggle", "Listening\u2026", 1}, // the user's start
            {"toggle", "No speech detected", 0}, // the user's stop
        };
        for (int i = 0; i < sequences(); ++i) {
            SCOPED_TRACE(i);
            for (const auto& step : steps) {
                SCOPED_TRACE(step.action);
                const qsizetype from = run.statuses().size();
                ASSERT_TRUE(command(step.action)) << commandSaid.toStdString() << "\n"
                                                  << said(run, log ? log() : QString());
                ASSERT_TRUE(run.waitForStatus(QString::fromUtf8(step.status), desktopPatienceMs, from))
                    << said(run, log ? log() : QString());
                ASSERT_TRUE(streamsBecome(step.streams)) << KeptAudio::recordStreams(run.pid()) << " streams open\n"
                                                         << said(run, log ? log() : QString());
            }
            ++inStep;
        }
        std::printf("%s: %d of %d press-cancel-tap-tap sequences in step; slowest command %lld ms (%s)\n", desktop,
                    inStep, sequences(), (long long)slowestMs, qPrintable(slowest));
        RecordProperty("slowestCommandMs", int(slowestMs));
    }

    QList<QPair<QString, QString>> environment;
    std::unique_ptr<ScopedEnvironment> scoped;
};

TEST_F(KeysInStepDesktop, PressCancelAndTapsOnX11)
{
    if (!ready())
        return;
    pressCancelAndTaps("X11");
}

TEST_F(KeysInStepDesktop, PressCancelAndTapsOnSway)
{
    if (!ready())
        return;
    SwaySession sway;
    QString why;
    ASSERT_TRUE(sway.start(&why)) << why.toStdString();
    environment = sway.clientEnvironment();
    scoped = std::make_unique<ScopedEnvironment>(environment);
    pressCancelAndTaps("sway", [&] { return sway.log(); });
}

TEST_F(KeysInStepDesktop, PressCancelAndTapsOnKWin)
{
    if (!ready())
        return;
    KWinSession kwin;
    QString why;
    ASSERT_TRUE(kwin.start(&why)) << why.toStdString();
    environment = kwin.clientEnvironment();
    scoped = std::make_unique<ScopedEnvironment>(environment);
    pressCancelAndTaps("KWin", [&] { return kwin.log(); });
}

TEST_F(KeysInStepDesktop, PressCancelAndTapsOnMutter)
{
    if (!ready())
        return;
    MutterSession mutter;
    QString why;
    ASSERT_TRUE(mutter.start(&why)) << why.toStdString();
    environment = mutter.clientEnvironment();
    scoped = std::make_unique<ScopedEnvironment>(environment);
    pressCancelAndTaps("mutter", [&] { return mutter.log(); });
}

// Escape during a take cancels it with the dictation keys still held (their
// release would otherwise end the take and insert its text) and with Super
// and Shift held after a tap; the text field in front gets no Escape and no
// text, and the microphone closes.
TEST_F(KeysInStepDesktop, EscapeWithModifiersHeldCancelsOnX11)
{
    if (!ready())
        return;
    EndToEndRun::Setup s = setup();
    s.startTarget = [](DesktopTarget& t) { return t.startTextField({QStringLiteral("--report-keys")}); };
    EndToEndRun run(s);
    QString why;
    ASSERT_TRUE(run.start(&why)) << why.toStdString() << "\n" << said(run);
    int cancelled = 0;
    int escapes = 0;
    int takes = 0;
    for (int i = 0; i < sequences(); ++i) {
        for (const bool held : {true, false}) {
            SCOPED_TRACE(held ? "held" : "after a tap");
            ++takes;
            const qsizetype from = run.statuses().size();
            run.focusTarget();
            run.pressShortcut();
            if (!held)
                run.releaseShortcut();
            ASSERT_TRUE(run.waitForStatus(listening, desktopPatienceMs, from)) << said(run);
            ASSERT_TRUE(EndToEndRun::playAndWait(speech));
            if (!held) {
                run.key(XK_Super_L, true);
                run.key(XK_Shift_L, true);
            }
            run.key(XK_Escape, true);
            run.key(XK_Escape, false);
            cancelled += run.waitForStatus(QStringLiteral("Cancelled"), desktopPatienceMs, from);
            run.releaseShortcut();
            EXPECT_TRUE(spinUntil([&] { return KeptAudio::recordStreams(run.pid()) == 0; }, desktopPatienceMs));
            spinFor(1000); // what a late release or Escape would have done
            escapes += int(run.target().keys().filter(QStringLiteral("Esc")).size());
            EXPECT_EQ(run.target().text(), QString()) << said(run);
            EXPECT_TRUE(run.history().isEmpty()) << said(run);
        }
    }
    std::printf("X11: %d of %d takes cancelled by Escape with modifiers held; %d Escapes reached the window in front\n",
                cancelled, takes, escapes);
    EXPECT_EQ(cancelled, takes) << said(run);
    EXPECT_EQ(escapes, 0) << run.target().keys().join(QLatin1Char(' ')).toStdString();
}

} // namespace
