// Leaving in the middle of a take, with the real application, X server and
// audio server: Restart to finish an update while the shortcut is held lets
// the take land in the window first, types nothing into it, and starts the
// new program only once the key is up; a quit waits for the held key too,
// and gives other audio back as a stop does.
#include "e2e/AppUi.h"
#include "e2e/EndToEndRun.h"
#include "e2e/InstalledCopy.h"
#include "e2e/KeptAudio.h"
#include "e2e/SpokenDictation.h"
#include "platform/DesktopTarget.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#undef signals
#include <atspi/atspi.h>

#include <memory>
#include <string>

#include <csignal>

using KeptAudio::outputVolume;
using KeptAudio::recordStreams;
using KeptAudio::setOutputVolume;
using KeptAudio::streamMuted;

namespace {

const QString modelsDir = QStringLiteral(VOCELLE_TEST_MODELS_DIR);

class LeavingDesktop : public SpokenDictation {
protected:
    void SetUp() override
    {
        SpokenDictation::SetUp();
        if (ready() && atspi_init() > 1)
            GTEST_SKIP() << "no accessibility bus";
    }

    // Vocelle on the tiny speech model, quieting other audio while it
    // listens.
    static EndToEndRun::Setup setup(const QString& program = {})
    {
        EndToEndRun::Setup s;
        s.speechFile = modelsDir + QStringLiteral("/whisper-tiny.bin");
        s.style = QStringLiteral("raw");
        s.settings = {{QStringLiteral("muteWhileDictating"), true}};
        s.environment = {{QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1")}};
        s.program = program;
        return s;
    }

    static std::string said(const EndToEndRun& run)
    {
        return (QStringLiteral("statuses: ") + run.statusTexts().join(QStringLiteral(" | "))
                + QStringLiteral("\noutput:\n") + run.appOutput())
            .toStdString();
    }
};

} // namespace

// Restart asked for while the dictation shortcut is held: the take goes on
// until the key is let go, its text lands in the target and nothing else
// does (the key's repeats reach no window), other audio is back, and then
// the new program runs, with the microphone closed.
TEST_F(LeavingDesktop, RestartLetsAHeldTakeLandFirst)
{
    WindowManager wm;
    ASSERT_TRUE(WindowManager::present()) << "openbox did not come up";
    const InstalledCopy installed;
    ASSERT_TRUE(installed.ok());
    EndToEndRun run(setup(installed.launcher()));
    QString why;
    ASSERT_TRUE(run.start(&why)) << why.toStdString();
    const qint64 pid = run.pid();
    AppUi ui(pid);
    const ino_t newFile = installed.upgrade();
    ASSERT_NE(newFile, ino_t(0));
    const QString restart = QStringLiteral("Restart to finish updating");
    ASSERT_TRUE(spinUntil([&] { return ui.names(ATSPI_ROLE_PUSH_BUTTON).contains(restart); }, desktopPatienceMs))
        << said(run);
    const int volume = outputVolume();
    ASSERT_GT(volume, 0);

    run.focusTarget();
    const qsizetype from = run.statuses().size();
    run.pressShortcut();
    ASSERT_TRUE(run.waitForStatus(QStringLiteral("Listening\u2026"), desktopPatienceMs, from)) << said(run);
    EXPECT_TRUE(spinUntil([&] { return outputVolume() < volume; }, 10000)) << "other audio was not lowered";
    ASSERT_TRUE(EndToEndRun::playAndWait(speech));

    // Restart in the sidebar, the key still held for a while (it repeats).
    ASSERT_TRUE(ui.press(ATSPI_ROLE_PUSH_BUTTON, restart));
    EXPECT_TRUE(spinUntil([&] {
        return ui.names(ATSPI_ROLE_PUSH_BUTTON).contains(QStringLiteral("Restarting once this dictation is done"));
    }, 10000));
    spinFor(2000);
    EXPECT_TRUE(run.running());
    EXPECT_FALSE(installed.runs(pid, newFile)) << "restarted with the key held";
    EXPECT_EQ(run.target().text().toStdString(), "") << "the held key typed into the target";
    run.releaseShortcut();

    ASSERT_TRUE(spinUntil([&] { return !run.target().text().isEmpty(); }, 120000)) << said(run);
    ASSERT_TRUE(spinUntil([&] { return installed.runs(pid, newFile); }, desktopPatienceMs))
        << "no restart after the take\n" << said(run);
    AppUi restarted(pid);
    ASSERT_TRUE(spinUntil([&] { return restarted.names(ATSPI_ROLE_LIST_ITEM).contains("About"); }, desktopPatienceMs))
        << "the new program shows no window\n" << said(run);
    spinFor(2000);
    EXPECT_EQ(recordStreams(pid), 0) << "the microphone is open after the release\n" << said(run);
    const QJsonArray history = run.historyWith(1);
    ASSERT_EQ(history.size(), 1) << said(run);
    EXPECT_EQ(run.target().text().toStdString(), history.first().toObject().value("text").toString().toStdString());
    EXPECT_EQ(outputVolume(), volume) << "other audio is still lowered";
    QString how;
    EXPECT_TRUE(run.terminate(30000, &how)) << how.toStdString();
}

// A quit (SIGTERM) while the shortcut is held waits for its release: the
// end of the process would let go of the key's grab, and its repeats would
// type into the target.
TEST_F(LeavingDesktop, QuitWithTheKeyHeldWaitsForItsRelease)
{
    WindowManager wm;
    ASSERT_TRUE(WindowManager::present()) << "openbox did not come up";
    EndToEndRun run(setup());
    QString why;
    ASSERT_TRUE(run.start(&why)) << why.toStdString();
    run.focusTarget();
    const qsizetype from = run.statuses().size();
    run.pressShortcut();
    ASSERT_TRUE(run.waitForStatus(QStringLiteral("Listening\u2026"), desktopPatienceMs, from)) << said(run);
    ::kill(pid_t(run.pid()), SIGTERM);
    spinFor(2000); // the key repeats meanwhile
    EXPECT_TRUE(run.running()) << "ended with the key held";
    run.releaseShortcut();
    EXPECT_TRUE(spinUntil([&] { return !run.running(); }, 60000)) << said(run);
    spinFor(500);
    EXPECT_EQ(run.target().text().toStdString(), "") << "the held key typed into the target";
}

// A quit (SIGTERM, as at the end of the session) while a tapped dictation
// listens gives other audio back: the output's volume that was lowered, or,
// where the output is too loud to lower, the other program's stream that
// was muted.
TEST_F(LeavingDesktop, QuitDuringATakeGivesOtherAudioBack)
{
    QTemporaryDir folder;
    const QString tone = folder.filePath(QStringLiteral("tone.wav"));
    ASSERT_EQ(QProcess::execute(QStringLiteral("sox"), {QStringLiteral("-n"), tone, QStringLiteral("synth"),
                                                         QStringLiteral("120"), QStringLiteral("sine"),
                                                         QStringLiteral("440"), QStringLiteral("vol"),
                                                         QStringLiteral("0.1")}),
              0);
    const auto putBack = qScopeGuard([] { setOutputVolume(100); });
    for (const bool loud : {false, true}) {
        SCOPED_TRACE(loud ? "muted" : "lowered");
        setOutputVolume(loud ? 160 : 100);
        // Another program playing on the default output.
        QProcess player;
        player.start(QStringLiteral("paplay"), {tone});
        ASSERT_TRUE(player.waitForStarted(5000));
        ASSERT_TRUE(spinUntil([&] { return KeptAudio::playing(player.processId()); }, 10000));

        EndToEndRun run(setup());
        QString why;
        ASSERT_TRUE(run.start(&why)) << why.toStdString();
        const qsizetype from = run.statuses().size();
        run.pressShortcut();
        run.releaseShortcut();
        ASSERT_TRUE(run.waitForStatus(QStringLiteral("Listening\u2026"), desktopPatienceMs, from)) << said(run);
        const auto quieted = [&] { return loud ? streamMuted(player.processId()) : outputVolume() < 100; };
        ASSERT_TRUE(spinUntil(quieted, 10000)) << "other audio was not quieted\n" << said(run);

        QString how;
        EXPECT_TRUE(run.terminate(60000, &how)) << how.toStdString();
        EXPECT_FALSE(streamMuted(player.processId())) << "the other program is still muted";
        EXPECT_EQ(outputVolume(), loud ? 160 : 100) << "the output is still lowered";
        stopProcess(player, 3000);
    }
}
