// What a held dictation keeps when the audio system changes under it, with
// the real application, audio server and X server, judged by the recording
// it keeps (training audio on): the voiced seconds of the sentence and where
// in the sentence the kept audio starts. The stream moved to another
// microphone or the default switched one second into the speech, the
// microphone unplugged (the only one, or with another present), the audio
// server restarting before the user speaks or away for seconds while the key
// is held; and the text of a take that ended by itself is pasted only once
// the shortcut's keys are up.
#include "audio/UnpluggedMicrophone.h"
#include "e2e/EndToEndRun.h"
#include "e2e/KeptAudio.h"
#include "e2e/SpokenContentFiles.h"
#include "platform/DesktopTests.h"

#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

const QString modelsDir = QStringLiteral(VOCELLE_TEST_MODELS_DIR);

QString pactl(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("pactl"), args);
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Moves the recording streams of clients (Vocelle's) to `source`.
void moveTheCapture(const QString& source)
{
    for (const QString& line : pactl({"list", "short", "source-outputs"}).split(u'\n', Qt::SkipEmptyParts)) {
        if (line.section(u'\t', 3, 3).startsWith(QLatin1String("protocol-native")))
            pactl({"move-source-output", line.section(u'\t', 0, 0), source});
    }
}

void pause(int ms)
{
    spinUntil([] { return false; }, ms);
}

class CaptureKeptDesktop : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY") || qEnvironmentVariableIsEmpty("VOCELLE_TEST_PULSE_DIR"))
            return;
        folder = new QTemporaryDir;
        speech = EndToEndRun::speak(
            QStringLiteral("Send the report to the team by Friday, and remind everyone about the budget meeting."),
            folder->path());
    }
    static void TearDownTestSuite()
    {
        shared.reset();
        delete folder;
        folder = nullptr;
    }

    void SetUp() override
    {
        REQUIRE_DESKTOP();
        if (qEnvironmentVariableIsEmpty("VOCELLE_TEST_PULSE_DIR"))
            GTEST_SKIP() << "needs the audio server of scripts/with-desktop";
        ASSERT_FALSE(speech.isEmpty()) << "espeak-ng could not speak";
        spokenVoiced = SpokenContent::voicedSeconds(speech);
        ASSERT_GT(spokenVoiced, 2.0);
    }

    // Starts Vocelle with `extra` on top of the suite's settings. Without
    // any, the tests share one Vocelle (the suite runs in one process):
    // started by the first that asks, ended when a test needs another (a
    // second copy on the session would wait for the first). `whisper`: on
    // the generated Whisper model, which hears any stretch of speech as
    // words, where the Parakeet one may hear a short one as nothing.
    void start(const QJsonObject& extra = {}, bool whisper = false)
    {
        const bool sharing = extra.isEmpty() && !whisper;
        if (sharing && shared && shared->running()) {
            run = shared.get();
            return;
        }
        shared.reset();
        EndToEndRun::Setup s;
        s.speechModel = whisper ? QStringLiteral("small.en") : QStringLiteral("parakeet-v2");
        s.speechFile = modelsDir + (whisper ? QStringLiteral("/whisper-tiny.bin") : QStringLiteral("/parakeet-tiny.bin"));
        s.style = QStringLiteral("raw");
        s.livePreview = false;
        s.settings = {{"logTraining", true}, {"keepTrainingAudio", true}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            s.settings.insert(it.key(), it.value());
        own = std::make_unique<EndToEndRun>(s);
        run = own.get();
        QString why;
        ASSERT_TRUE(run->start(&why)) << why.toStdString();
        if (sharing)
            shared = std::move(own);
    }

    // Presses the shortcut and waits until Vocelle listens.
    bool listen()
    {
        from = run->statuses().size();
        before = run->target().text();
        run->focusTarget();
        run->pressShortcut();
        return run->waitForStatus(QStringLiteral("Listening\u2026"), desktopPatienceMs, from);
    }

    // Lets go and waits until the take is over; the recording it kept.
    QString finish()
    {
        const qsizetype records = run->trainingLog().size();
        run->releaseShortcut();
        spinUntil([&] { return run->statusTexts(from + 1).contains(QStringLiteral("Ready")); }, 120000);
        const QList<QJsonObject> log = run->trainingLog();
        if (log.size() <= records || !log.last().contains(QLatin1String("audio")))
            return {};
        return run->home() + QStringLiteral("/.vocelle/") + log.last().value(QLatin1String("audio")).toString();
    }

    // The kept recording holds the sentence from its start, and at least
    // `share` of its voiced seconds.
    void expectWholeSentence(const QString& kept, double share = 0.9)
    {
        ASSERT_FALSE(kept.isEmpty()) << "no recording kept\n" << said();
        const double voiced = SpokenContent::voicedSeconds(kept);
        EXPECT_GE(voiced, share * spokenVoiced) << "kept " << voiced << " of " << spokenVoiced << " voiced seconds\n"
                                                << said();
        const auto placed = SpokenContent::keptStartsAt(kept, speech);
        ASSERT_TRUE(placed) << "nothing voiced kept\n" << said();
        EXPECT_GT(placed->correlation, 0.8);
        EXPECT_LE(placed->startsAt, 0.3) << "the kept audio starts " << placed->startsAt
                                         << " s into the sentence\n" << said();
    }

    std::string said() const
    {
        return (QStringLiteral("statuses: ") + run->statusTexts(from).join(QStringLiteral(" | "))
                + QStringLiteral("\noutput:\n") + run->appOutput().right(3000))
            .toStdString();
    }

    static inline QTemporaryDir* folder = nullptr;
    static inline QString speech;
    static inline std::unique_ptr<EndToEndRun> shared;
    double spokenVoiced = 0;
    std::unique_ptr<EndToEndRun> own;
    EndToEndRun* run = nullptr;
    qsizetype from = 0;
    QString before;
};

} // namespace

// One second into the speech the audio system moves the take's stream to
// another live microphone, or the default microphone switches under it: the
// take keeps what was said before and after.
TEST_F(CaptureKeptDesktop, AMovedStreamKeepsEverySecond)
{
    // A second microphone that hears what the first hears.
    const QString twin = pactl({"load-module", "module-remap-source", "source_name=kept_twin",
                                "master=vocelle_mic_in.monitor", "source_properties=device.description=Twin-Microphone"});
    ASSERT_FALSE(twin.isEmpty());
    struct Restore {
        QString module;
        ~Restore()
        {
            pactl({"set-default-source", "vocelle_mic"});
            pactl({"unload-module", module});
        }
    } restore {twin};
    ASSERT_NO_FATAL_FAILURE(start());

    const struct {
        const char* name;
        std::function<void()> disturb;
        double share; // of the voiced seconds, at least
    } cases[] = {
        {"moved to another microphone", [] { moveTheCapture(QStringLiteral("kept_twin")); }, 0.9},
        {"default switched", [] { pactl({"set-default-source", "kept_twin"}); }, 0.9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pactl({"set-default-source", "vocelle_mic"});
        ASSERT_TRUE(listen()) << said();
        std::unique_ptr<QProcess> player = EndToEndRun::play(speech);
        pause(1500); // the player's own start, then a second of speech
        c.disturb();
        spinUntil([&] { return player->state() == QProcess::NotRunning; }, 60000);
        pause(500);
        expectWholeSentence(finish(), c.share);
        run->waitUntilIdle(30000);
    }
}

// The microphone in use unplugged 1.5 s into the speech while the key is
// held. The only one (nothing left but the speakers' monitors): the take
// ends at once and says so, its stream closes, and the release inserts what
// came before, saying it was cut short. With a second microphone present
// the take moves there and keeps every second.
TEST_F(CaptureKeptDesktop, AnUnpluggedMicrophoneEndsTheTakeOrMovesOn)
{
    // What came before the unplug is short: it must be heard as words.
    ASSERT_NO_FATAL_FAILURE(start({}, true));
    const QString lost = QStringLiteral("Mic stopped responding \u2014 try another in Settings \u2192 General");
    const QString cutShort = QStringLiteral("Mic stopped responding \u2014 inserted what came before");
    for (const bool another : {false, true}) {
        SCOPED_TRACE(another ? "a second microphone present" : "the only microphone");
        struct Twin {
            QString module;
            ~Twin()
            {
                if (!module.isEmpty())
                    pactl({"unload-module", module});
            }
        } twin;
        if (another) {
            twin.module = pactl({"load-module", "module-remap-source", "source_name=unplug_twin",
                                 "master=vocelle_mic_in.monitor", "source_properties=device.description=Twin"});
            ASSERT_FALSE(twin.module.isEmpty());
        }
        ASSERT_TRUE(listen()) << said();
        // In time, as a microphone gives its sound: what follows the unplug
        // is not heard before it.
        std::unique_ptr<QProcess> player = EndToEndRun::play(speech, true);
        ASSERT_TRUE(KeptAudio::heard(QStringLiteral("vocelle_mic"), desktopPatienceMs));
        pause(1500);
        std::optional<UnpluggedMicrophone> unplugged;
        unplugged.emplace();
        const qint64 unpluggedAt = run->nowMs(); // the server has taken it away
        ASSERT_TRUE(unplugged->done());
        if (!another) {
            // Said while the key is still held, and the microphone closed.
            ASSERT_TRUE(run->waitForStatus(lost, 20000, from)) << said();
            const auto told = std::find_if(run->statuses().cbegin() + from, run->statuses().cend(),
                                           [&](const EndToEndRun::Status& s) { return s.text == lost; });
            EXPECT_LT(told->atMs - unpluggedAt, 2000) << said();
            EXPECT_TRUE(spinUntil([&] { return KeptAudio::recordStreams(run->pid()) == 0; }, 5000)) << said();
        }
        spinUntil([&] { return player->state() == QProcess::NotRunning; }, 60000);
        pause(500);
        const qsizetype records = run->trainingLog().size();
        const QString kept = finish();
        if (another) {
            expectWholeSentence(kept);
            EXPECT_FALSE(run->statusTexts(from).contains(lost)) << said();
        } else {
            EXPECT_NE(run->target().text(), before) << "nothing inserted\n" << said();
            EXPECT_TRUE(run->statusTexts(from).contains(cutShort)) << said();
            ASSERT_GT(run->trainingLog().size(), records) << said();
            EXPECT_EQ(run->trainingLog().last().value("stop").toString(), "mic-lost");
            ASSERT_FALSE(kept.isEmpty()) << "no recording kept\n" << said();
            const double voiced = SpokenContent::voicedSeconds(kept);
            EXPECT_GE(voiced, 0.3) << said();
            EXPECT_LT(voiced, 0.8 * spokenVoiced) << "kept " << voiced << " of " << spokenVoiced
                                                  << " voiced seconds: was it unplugged?";
        }
        unplugged.reset();
        run->waitUntilIdle(30000);
    }
}

// The audio server goes away while the key is held and comes back: briefly
// (a restart), or for six seconds. The take waits for it, says so, and
// hears the speech begun half a second after the server answers again from
// its first word; nothing ends the take before the release.
TEST_F(CaptureKeptDesktop, TheAudioServersReturnIsHeardAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(start());
    for (const int awayMs : {300, 6000}) {
        SCOPED_TRACE(awayMs);
        ASSERT_TRUE(listen()) << said();
        pause(500);
        ASSERT_TRUE(EndToEndRun::stopAudioServer());
        pause(awayMs);
        ASSERT_TRUE(EndToEndRun::restoreAudioServer());
        pause(500);
        ASSERT_TRUE(EndToEndRun::playAndWait(speech));
        pause(500);
        EXPECT_TRUE(run->statusTexts(from).contains(QStringLiteral("Waiting for the audio system\u2026"))) << said();
        EXPECT_FALSE(run->statusTexts(from).contains(
            QStringLiteral("Mic stopped responding \u2014 try another in Settings \u2192 General")))
            << said();
        expectWholeSentence(finish());
        run->waitUntilIdle(30000);
    }
}

// A take that ends by itself (here after a second of silence) while the
// user still holds the shortcut: its text waits for the keys to come up,
// as a paste sent with them held would reach the target as another chord.
TEST_F(CaptureKeptDesktop, ThePasteWaitsForTheShortcutsKeysToComeUp)
{
    ASSERT_NO_FATAL_FAILURE(start({{"autoStopOnSilence", true}, {"silenceStopMs", 1000}}));
    ASSERT_TRUE(listen()) << said();
    ASSERT_TRUE(EndToEndRun::playAndWait(speech));
    ASSERT_TRUE(run->waitForStatus(QStringLiteral("Transcribing\u2026"), 30000, from)) << said();
    // Held on for a few seconds, nothing lands.
    pause(4000);
    EXPECT_EQ(run->target().text(), before) << said();
    run->releaseShortcut();
    EXPECT_TRUE(spinUntil([&] { return run->target().text() != before; }, 30000)) << said();
}
