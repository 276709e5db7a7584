// A microphone muted in the audio server, with the real application, audio
// server and X server: muted before the shortcut is pressed, or a second into
// the speech. Each time the user is told while holding the key, the release
// closes the microphone, and what was said before the mute is kept.
#include "e2e/EndToEndRun.h"
#include "e2e/KeptAudio.h"
#include "e2e/SpokenDictation.h"
#include "platform/DesktopTarget.h"

#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString modelsDir = QStringLiteral(VOCELLE_TEST_MODELS_DIR);
const QString mutedNotice = QString::fromUtf8("Mic is muted \u2014 unmute it to be heard");

void muteMicrophone(bool muted)
{
    QProcess::execute(QStringLiteral("pactl"), {QStringLiteral("set-source-mute"), QStringLiteral("vocelle_mic"),
                                                muted ? QStringLiteral("1") : QStringLiteral("0")});
}

class MutedMicDesktop : public SpokenDictation {
protected:
    void TearDown() override { muteMicrophone(false); }

    std::string said(const EndToEndRun& run) const
    {
        return (QStringLiteral("statuses: ") + run.statusTexts().join(QStringLiteral(" | "))
                + QStringLiteral("\noutput:\n") + run.appOutput())
            .toStdString();
    }
};

} // namespace

TEST_F(MutedMicDesktop, TheReleaseEndsAMutedTakeAndKeepsWhatCameBefore)
{
    ASSERT_TRUE(ready());
    EndToEndRun::Setup setup;
    setup.speechFile = modelsDir + QStringLiteral("/whisper-tiny.bin");
    setup.style = QStringLiteral("raw");
    setup.settings = {{"logTraining", true}, {"keepTrainingAudio", true}};
    EndToEndRun run(setup);
    QString why;
    ASSERT_TRUE(run.start(&why)) << why.toStdString();
    const auto streamsBecome = [&](int n) {
        return spinUntil([&] { return KeptAudio::recordStreams(run.pid()) == n; }, 20000);
    };

    // Muted before the press: said while the key is held; the release ends
    // the take at once and names the microphone.
    muteMicrophone(true);
    qsizetype from = run.statuses().size();
    run.focusTarget();
    run.pressShortcut();
    ASSERT_TRUE(run.waitForStatus(QStringLiteral("Listening\u2026"), desktopPatienceMs, from)) << said(run);
    ASSERT_TRUE(streamsBecome(1)) << said(run);
    EXPECT_TRUE(run.waitForStatus(mutedNotice, desktopPatienceMs, from)) << said(run);
    spinFor(1200);
    qsizetype released = run.statuses().size();
    run.releaseShortcut();
    EXPECT_TRUE(streamsBecome(0)) << "still recording after the release\n" << said(run);
    EXPECT_TRUE(run.waitForStatus(QString::fromUtf8("Mic is muted \u2014 no speech detected"), desktopPatienceMs,
                                  released)) << said(run);
    ASSERT_TRUE(run.waitForStatus(QStringLiteral("Ready"), desktopPatienceMs, released)) << said(run);
    muteMicrophone(false);

    // Muted a second into the speech: said, the release ends the take, and
    // the speech before the mute is in the recording kept with it.
    from = run.statuses().size();
    run.focusTarget();
    run.pressShortcut();
    ASSERT_TRUE(run.waitForStatus(QStringLiteral("Listening\u2026"), desktopPatienceMs, from)) << said(run);
    ASSERT_TRUE(streamsBecome(1)) << said(run);
    std::unique_ptr<QProcess> player = EndToEndRun::play(speech);
    ASSERT_TRUE(spinUntil([&] { return KeptAudio::playing(player->processId()); }, desktopPatienceMs));
    // A second of speech the microphone really heard (the server passes a
    // player's sound on some time after its stream appears).
    ASSERT_TRUE(KeptAudio::heard(QStringLiteral("vocelle_mic"), desktopPatienceMs));
    spinFor(1000);
    muteMicrophone(true);
    EXPECT_TRUE(run.waitForStatus(mutedNotice, desktopPatienceMs, from)) << said(run);
    spinFor(1000);
    released = run.statuses().size();
    run.releaseShortcut();
    EXPECT_TRUE(streamsBecome(0)) << "still recording after the release\n" << said(run);
    ASSERT_TRUE(run.waitForStatus(QStringLiteral("Ready"), 120000, released)) << said(run);
    player->kill();
    player->waitForFinished(3000);
    const QList<QJsonObject> log = run.trainingLog();
    ASSERT_EQ(log.size(), 1) << "the speech before the mute was not kept\n" << said(run);
    EXPECT_EQ(log.first().value("stop").toString(), "key-release");
    const QString audio = log.first().value("audio").toString();
    ASSERT_FALSE(audio.isEmpty()) << "no recording kept";
    const double kept = KeptAudio::voicedSeconds(run.home() + QStringLiteral("/.vocelle/") + audio);
    const double spoken = KeptAudio::voicedSeconds(speech);
    EXPECT_GE(kept, 0.3) << "kept " << kept << " voiced seconds";
    EXPECT_LT(kept, 0.8 * spoken) << "kept " << kept << " of " << spoken << " voiced seconds: was it muted?";
}
