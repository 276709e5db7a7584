#include "audio/AudioDevices.h"
#include "audio/PulseTestServer.h"
#include "audio/RecorderTestSupport.h"
#include "audio/UnpluggedMicrophone.h"
#include "e2e/SpokenContent.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace PulseTestServer;

namespace {

class RecorderPulse : public ::testing::Test {
protected:
    PrivateCache cache;
    QTemporaryDir files;
    Recorder recorder;

    void SetUp() override { clearMicLog(); }

    // A sentence spoken by espeak-ng; the path of its WAV file.
    QString sentence()
    {
        const QString path = files.path() + "/sentence.wav";
        run("espeak-ng", { "-w", path, "The quick brown fox jumps over the lazy dog near the river bank." });
        return path;
    }

    std::vector<float> stream()
    {
        std::lock_guard lock(recorder.samplesLock);
        return recorder.streamSamples;
    }

    size_t streamed()
    {
        std::lock_guard lock(recorder.samplesLock);
        return recorder.streamSamples.size();
    }

    qint64 speechFrames()
    {
        std::lock_guard lock(recorder.stateLock);
        return recorder.speechFrames;
    }

    // Waits until the recorder has taken `seconds` more from the microphone:
    // measured on the audio server's clock, which a busy machine does not
    // slow, where a pause of ours may pass before any sound arrives.
    bool captureMore(double seconds)
    {
        const size_t from = streamed();
        const size_t more = size_t(seconds * Recorder::streamFormat().sampleRate);
        return waitFor([&] { return streamed() >= from + more; }, 30000);
    }
};

// First and last sample above `level`.
std::pair<qint64, qint64> activeSpan(const std::vector<float>& s, float level)
{
    qint64 first = -1;
    qint64 last = -1;
    for (qint64 i = 0; i < qint64(s.size()); ++i) {
        if (std::abs(s[size_t(i)]) > level) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    return { first, last };
}

// Seconds of 4096-frame blocks whose RMS is above the speech threshold.
double speechSeconds(const Wave& w)
{
    const size_t block = size_t(4096 * w.rate / 48000);
    qint64 frames = 0;
    for (size_t at = 0; at + block <= w.samples.size(); at += block) {
        double sum = 0;
        for (size_t i = at; i < at + block; ++i)
            sum += double(w.samples[i]) * w.samples[i];
        if (std::sqrt(sum / double(block)) > Recorder::speechRMS)
            frames += qint64(block);
    }
    return double(frames) / w.rate;
}

// The shift of `a` against `b` (a[i + shift] ~ b[i]) within `around` ±
// `maxShift` with the largest normalised cross-correlation, and that
// correlation.
std::pair<qint64, double> bestAlignment(const std::vector<float>& a, const std::vector<float>& b, qint64 around,
                                        qint64 maxShift)
{
    std::pair<qint64, double> best { 0, 0 };
    for (qint64 shift = around - maxShift; shift <= around + maxShift; ++shift) {
        double ab = 0, aa = 0, bb = 0;
        for (qint64 i = 0; i < qint64(b.size()); i += 2) {
            const qint64 j = i + shift;
            if (j < 0 || j >= qint64(a.size()))
                continue;
            ab += double(a[size_t(j)]) * b[size_t(i)];
            aa += double(a[size_t(j)]) * a[size_t(j)];
            bb += double(b[size_t(i)]) * b[size_t(i)];
        }
        if (aa > 0 && bb > 0 && ab / std::sqrt(aa * bb) > best.second)
            best = { shift, ab / std::sqrt(aa * bb) };
    }
    return best;
}

} // namespace

TEST_F(RecorderPulse, RecordsSpeechFromTheMicrophoneAs16kMono)
{
    REQUIRE_PULSE_SERVER();
    const QString speech = sentence();
    const QString reference16 = files.path() + "/reference16.wav";
    run("sox", { speech, "-r", "16000", reference16 });
    const Wave spoken = readWave(speech);
    const Wave reference = readWave(reference16);
    ASSERT_GT(spoken.samples.size(), 0u);
    const double spokenSeconds = double(spoken.samples.size()) / spoken.rate;

    ASSERT_FALSE(recorder.start());
    ASSERT_TRUE(captureMore(0.3));
    {
        Player player(speech, "vocelle_mic_in");
        ASSERT_TRUE(player.process->waitForFinished(30000));
    }
    ASSERT_TRUE(captureMore(0.7));
    const auto path = recorder.stop();
    ASSERT_TRUE(path);
    // Nothing went wrong. A loaded machine may bring the server's first
    // buffer later than the recorder waits for it; the recorder then binds
    // again and carries on, which is no fault of the recording.
    const QStringList logged = micLogLines();
    const bool lateFirstBufferOnly = !logged.isEmpty()
        && std::all_of(logged.begin(), logged.end(), [](const QString& line) {
               return (line.startsWith("REBIND") && line.contains("no audio within")) || line.startsWith("start ")
                   || (line.startsWith("stop ") && line.endsWith("(recovered)"));
           });
    EXPECT_TRUE(logged.isEmpty() || lateFirstBufferOnly) << logged.join("\n").toStdString();

    const qint64 heard = speechFrames();
    double rate = 0;
    {
        std::lock_guard lock(recorder.stateLock);
        rate = recorder.sampleRate;
    }
    EXPECT_EQ(rate, 48000); // the virtual microphone's own rate

    // The stream is the capture at 16 kHz: a third of the file's frames
    // (each new binding's converter starts afresh: up to 0.1 s apart more).
    const std::vector<float> samples = stream();
    const Wave file = readWave(*path);
    EXPECT_EQ(file.rate, 48000);
    const auto rebinds = std::count_if(logged.begin(), logged.end(), [](const QString& l) { return l.startsWith("REBIND"); });
    EXPECT_NEAR(double(samples.size()), double(file.samples.size()) / 3, 400 + 1600 * double(rebinds));

    // The same waveform at the same rate: a wrong rate, a lost block or the
    // wrong channel would not line up over the whole sentence. (The test
    // server drops up to one fragment at the very start of playback.)
    // The player may start late on a busy machine: the search starts from
    // where the speech begins in each.
    const auto [first, last] = activeSpan(samples, 0.02f);
    const auto [refFirst, refLast] = activeSpan(reference.samples, 0.02f);
    ASSERT_GE(first, 0);
    const auto [shift, correlation] = bestAlignment(samples, reference.samples, first - refFirst, 1600);
    EXPECT_GT(correlation, 0.95);
    EXPECT_NEAR(double(last - shift - refLast) / 16000, 0, 0.01);
    EXPECT_NEAR(double(last - first) / 16000, spokenSeconds, 0.5);
    EXPECT_NEAR(double(last - first) / 16000, double(refLast - refFirst) / 16000, 0.1);

    // Speech frames match the speech in the spoken file.
    EXPECT_NEAR(double(heard) / rate, speechSeconds(spoken), 0.35);
}

TEST_F(RecorderPulse, StopsByItselfAfterTheConfiguredSilence)
{
    REQUIRE_PULSE_SERVER();
    const QString speech = sentence();
    recorder.autoStop = true;
    recorder.silenceStopSeconds = 1.0;
    std::optional<size_t> firedAt;
    recorder.onSilence = [&] { firedAt = stream().size(); };

    ASSERT_FALSE(recorder.start());
    ASSERT_TRUE(captureMore(0.3));
    Player player(speech, "vocelle_mic_in");
    ASSERT_TRUE(waitFor([&] { return firedAt.has_value(); }, 30000));
    recorder.stop();

    const std::vector<float> samples = stream();
    const auto [first, last] = activeSpan(std::vector<float>(samples.begin(), samples.begin() + qint64(*firedAt)), 0.01f);
    ASSERT_GE(last, 0);
    const double quiet = double(qint64(*firedAt) - last) / 16000;
    EXPECT_GT(quiet, 0.9);
    EXPECT_LT(quiet, 1.5);
}

TEST_F(RecorderPulse, RecordsFromTheChosenMicrophone)
{
    REQUIRE_PULSE_SERVER();
    const QString module = loadModule({ "module-remap-source", "source_name=test_alt", "master=vocelle_null.monitor",
                                        "source_properties=device.description=Alternative-Microphone" });
    ASSERT_FALSE(module.isEmpty());
    const QString tonePath = tone(files.path(), 1.0);
    recorder.inputDeviceUID = "test_alt";
    recorder.inputDeviceName = "Alternative-Microphone";
    ASSERT_FALSE(recorder.start());
    ASSERT_TRUE(captureMore(0.3));
    {
        // Heard on the chosen microphone, not on the default one.
        Player player(tonePath, "vocelle_null");
        ASSERT_TRUE(player.process->waitForFinished(30000));
    }
    ASSERT_TRUE(captureMore(0.5));
    recorder.stop();
    EXPECT_GT(speechFrames(), 0);
    EXPECT_FALSE(micLogLines().join("\n").contains("could NOT bind"));
    EXPECT_EQ(AudioDevices::defaultInputName(), QString("Vocelle-Virtual-Microphone"));
    unloadModule(module);
}

TEST_F(RecorderPulse, KeepsRecordingWhenItsMicrophoneGoesAway)
{
    REQUIRE_PULSE_SERVER();
    const QString module = loadModule({ "module-remap-source", "source_name=test_gone", "master=vocelle_mic_in.monitor",
                                        "source_properties=device.description=Going-Microphone" });
    ASSERT_FALSE(module.isEmpty());
    Player player(tone(files.path(), 20.0), "vocelle_mic_in");
    ASSERT_TRUE(player.waitForStream());
    recorder.inputDeviceUID = "test_gone";
    ASSERT_FALSE(recorder.start());
    ASSERT_TRUE(waitFor([&] { return speechFrames() > 0; }));

    // The server moves the stream to the default input; the device watch
    // sees the move, finds capture on the input it should follow, and the
    // take goes on.
    unloadModule(module);
    const qint64 before = speechFrames();
    EXPECT_TRUE(waitFor([&] { return speechFrames() > before + 24000; }));
    recorder.stop();
    for (const QString& line : micLogLines())
        EXPECT_FALSE(line.startsWith("CAPTURE LOST")) << line.toStdString();
}

// A take on the system default follows it when it changes mid-take (the
// server moves the stream, or the device watch rebinds it), and leaves the
// default as the user set it: setting the old one again would move the
// stream back, and each move drops what is on its way.
TEST_F(RecorderPulse, FollowsTheSystemDefaultMidTake)
{
    REQUIRE_PULSE_SERVER();
    const QString module = loadModule({ "module-remap-source", "source_name=test_new_default",
                                        "master=vocelle_null.monitor",
                                        "source_properties=device.description=New-Default-Microphone" });
    ASSERT_FALSE(module.isEmpty());
    // Heard only on the second microphone.
    Player player(tone(files.path(), 30.0), "vocelle_null");
    ASSERT_TRUE(player.waitForStream());
    ASSERT_FALSE(recorder.start());
    ASSERT_TRUE(waitFor([&] { return stream().size() > 8000; })); // half a second heard
    EXPECT_EQ(speechFrames(), 0);
    pactl({ "set-default-source", "test_new_default" });
    const bool followed = waitFor([&] { return speechFrames() > 0; }, 20000);
    pump(1500); // a few of the device watch's checks
    const QString defaultAfter = pactl({ "get-default-source" });
    pactl({ "set-default-source", "vocelle_mic" });
    EXPECT_TRUE(followed) << micLogLines().join('\n').toStdString();
    EXPECT_EQ(defaultAfter, "test_new_default");
    EXPECT_LE(micLogLines().filter(QRegularExpression("^moved: ")).size(), 1) << micLogLines().join('\n').toStdString();
    recorder.stop();
    for (const QString& line : micLogLines())
        EXPECT_FALSE(line.startsWith("CAPTURE LOST")) << line.toStdString();
    unloadModule(module);
}

// With no microphone the server's default source is the monitor of the
// speakers: a take refuses to start rather than record what they play.
TEST_F(RecorderPulse, NeverStartsOnAMonitor)
{
    REQUIRE_PULSE_SERVER();
    pactl({ "set-default-source", "vocelle_null.monitor" });
    const auto failure = recorder.start();
    pactl({ "set-default-source", "vocelle_mic" });
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->kind, Recorder::StartError::Kind::noUsableInput);
    recorder.stop();
}

// The only microphone goes away mid-take and the server moves the stream to
// a monitor: the take ends as lost capture instead of recording the speakers.
TEST_F(RecorderPulse, EndsTheTakeWhenMovedToAMonitor)
{
    REQUIRE_PULSE_SERVER();
    Player player(tone(files.path(), 30.0), "vocelle_mic_in");
    ASSERT_TRUE(player.waitForStream());
    bool lost = false;
    recorder.onCaptureLost = [&] { lost = true; };
    ASSERT_FALSE(recorder.start());
    ASSERT_TRUE(waitFor([&] { return speechFrames() > 0; }));

    pactl({ "set-default-source", "vocelle_null.monitor" });
    for (const QString& id : clientSourceOutputs())
        pactl({ "move-source-output", id, "vocelle_null.monitor" });
    const bool ended = waitFor([&] { return lost; }, 20000);
    pactl({ "set-default-source", "vocelle_mic" });
    EXPECT_TRUE(ended) << micLogLines().join('\n').toStdString();
    recorder.stop();
}

// The only microphone unplugged mid-take, nothing left but the speakers'
// monitors: the capture is declared lost at once (not after the rebinds
// are spent), no record stream stays open, and what came before is kept.
TEST_F(RecorderPulse, TheOnlyMicrophoneUnpluggedEndsTheTakeAtOnce)
{
    REQUIRE_PULSE_SERVER();
    Player player(tone(files.path(), 30.0), "vocelle_mic_in");
    ASSERT_TRUE(player.waitForStream());
    bool lost = false;
    recorder.onCaptureLost = [&] { lost = true; };
    ASSERT_FALSE(recorder.start());
    ASSERT_TRUE(captureMore(1.0));
    const size_t before = streamed();

    QElapsedTimer sinceUnplug;
    UnpluggedMicrophone unplugged;
    sinceUnplug.start();
    ASSERT_TRUE(unplugged.done());
    ASSERT_TRUE(waitFor([&] { return lost; }, 20000)) << micLogLines().join('\n').toStdString();
    EXPECT_LT(sinceUnplug.elapsed(), 2000) << micLogLines().join('\n').toStdString();
    EXPECT_TRUE(clientSourceOutputs().isEmpty());
    recorder.stop();
    EXPECT_GE(streamed(), before);
    EXPECT_EQ(micLogLines().filter(QRegularExpression("^CAPTURE LOST \\(no microphone left\\)")).size(), 1)
        << micLogLines().join('\n').toStdString();
}

// The user moves the take's stream to another live microphone, and the
// default microphone changes under it: the stream goes on where the server
// moved it, and the take keeps every part of what was said.
TEST_F(RecorderPulse, MovedStreamKeepsTheWholeTake)
{
    REQUIRE_PULSE_SERVER();
    // A second microphone that hears the same as the first.
    const QString module = loadModule({ "module-remap-source", "source_name=test_twin", "master=vocelle_mic_in.monitor",
                                        "source_properties=device.description=Twin-Microphone" });
    ASSERT_FALSE(module.isEmpty());
    struct Restore {
        QString module;
        ~Restore()
        {
            pactl({ "set-default-source", "vocelle_mic" });
            unloadModule(module);
        }
    } restore { module };
    const QString speech = sentence();
    const QString reference16 = files.path() + "/reference16.wav";
    run("sox", { speech, "-r", "16000", reference16 });
    const Wave reference = readWave(reference16);

    ASSERT_FALSE(recorder.start());
    ASSERT_TRUE(captureMore(0.3));
    Player player(speech, "vocelle_mic_in");
    ASSERT_TRUE(player.waitForStream());
    ASSERT_TRUE(captureMore(1.0));
    pactl({ "set-default-source", "test_twin" });
    ASSERT_TRUE(captureMore(1.0));
    const QStringList ours = clientSourceOutputs();
    ASSERT_EQ(ours.size(), 1);
    pactl({ "move-source-output", ours.first(), "vocelle_mic" });
    ASSERT_TRUE(player.process->waitForFinished(30000));
    ASSERT_TRUE(captureMore(0.7));
    recorder.stop();

    const QStringList logged = micLogLines();
    EXPECT_EQ(logged.filter(QRegularExpression("^moved: .* to (Twin|Vocelle-Virtual)-Microphone")).size(), 2)
        << logged.join("\n").toStdString();
    // The whole sentence in one piece: a gap would shorten it and put the
    // part after it out of line with the rest.
    const std::vector<float> samples = stream();
    const auto [first, last] = activeSpan(samples, 0.02f);
    const auto [refFirst, refLast] = activeSpan(reference.samples, 0.02f);
    ASSERT_GE(first, 0);
    EXPECT_GE(double(last - first), 0.95 * double(refLast - refFirst));
    const auto [shift, correlation] = bestAlignment(samples, reference.samples, first - refFirst, 1600);
    EXPECT_GT(correlation, 0.95);
    EXPECT_NEAR(double(last - first - (refLast - refFirst)) / 16000, 0, 0.05);
}

// The audio server dies and comes back mid-take, the user speaking before
// and after: the take goes on with what was said on both sides, and it
// tells that its capture was cut.
TEST_F(RecorderPulse, TakeGoesOnAcrossAnAudioServerRestart)
{
    REQUIRE_PULSE_SERVER();
    const QString speech = sentence();
    const double said = speechSeconds(readWave(speech));
    bool lost = false;
    recorder.onCaptureLost = [&] { lost = true; };
    const auto say = [&] {
        Player player(speech, "vocelle_mic_in");
        return player.process->waitForFinished(30000) && captureMore(0.3);
    };

    ASSERT_FALSE(recorder.start());
    ASSERT_TRUE(captureMore(0.3));
    ASSERT_TRUE(say());
    const qint64 before = speechFrames();
    ASSERT_TRUE(restartServer());
    // Bound again once the server answers; a moment of silence follows.
    ASSERT_TRUE(captureMore(2.5)) << micLogLines().join("\n").toStdString();
    ASSERT_TRUE(say());
    recorder.stop();

    EXPECT_NEAR(double(before) / 48000, said, 0.35);
    EXPECT_NEAR(double(speechFrames() - before) / 48000, said, 0.35) << micLogLines().join("\n").toStdString();
    EXPECT_TRUE(recorder.interrupted());
    EXPECT_FALSE(lost);
}

// A microphone muted in the audio server gives the take only zeros: the
// recorder says so and goes on; once unmuted, what is said is heard; muted
// again in the middle of the take, that is said too.
TEST_F(RecorderPulse, MutedMicrophoneIsSaidAndTheTakeGoesOn)
{
    REQUIRE_PULSE_SERVER();
    struct Unmute {
        ~Unmute() { pactl({ "set-source-mute", "vocelle_mic", "0" }); }
    } unmute;
    Player player(tone(files.path(), 30.0), "vocelle_mic_in");
    ASSERT_TRUE(player.waitForStream());
    std::vector<bool> said;
    recorder.onInputMuted = [&](bool muted) { said.push_back(muted); };
    pactl({ "set-source-mute", "vocelle_mic", "1" });

    ASSERT_FALSE(recorder.start());
    ASSERT_TRUE(waitFor([&] { return !said.empty(); }, 20000)) << micLogLines().join("\n").toStdString();
    EXPECT_EQ(said, std::vector<bool> { true });
    EXPECT_EQ(speechFrames(), 0);
    pactl({ "set-source-mute", "vocelle_mic", "0" });
    EXPECT_TRUE(waitFor([&] { return speechFrames() > 24000; }, 20000));
    // Muted again after sound: said again, and asked for at the release.
    pactl({ "set-source-mute", "vocelle_mic", "1" });
    EXPECT_TRUE(waitFor([&] { return said.size() == 3; }, 20000)) << micLogLines().join("\n").toStdString();
    EXPECT_TRUE(recorder.checkMuted());
    recorder.stop();
    EXPECT_EQ(said, (std::vector<bool> { true, false, true }));
    for (const QString& line : micLogLines())
        EXPECT_FALSE(line.startsWith("REBIND")) << line.toStdString();
}

// One second into the speech the stream is moved to a source that hears
// nothing, on a take that follows the system default: capture goes back to
// the microphone it came from at once, and the take's recording holds the
// sentence from its start, short only of the moment on the silent source.
TEST_F(RecorderPulse, MovedOntoSilenceGoesBackAndKeepsTheRecording)
{
    REQUIRE_PULSE_SERVER();
    const QString module = loadModule({ "module-null-source", "source_name=test_silent" });
    ASSERT_FALSE(module.isEmpty());
    // As on a desktop, the server remembers where the user moved a stream
    // and puts a new one of the same program there.
    const QString remember = loadModule({ "module-stream-restore" });
    ASSERT_FALSE(remember.isEmpty());
    struct Restore {
        QStringList modules;
        ~Restore()
        {
            for (const QString& module : modules)
                unloadModule(module);
        }
    } restore { { remember, module } };
    const QString speech = sentence();

    ASSERT_FALSE(recorder.start());
    ASSERT_TRUE(captureMore(0.3));
    Player player(speech, "vocelle_mic_in", {}, 150); // in time, as a microphone
    ASSERT_TRUE(waitFor([&] { return speechFrames() > 48000; }, 30000)); // a second of speech heard
    const double heardBefore = double(speechFrames()) / 48000;
    const QStringList ours = clientSourceOutputs();
    ASSERT_EQ(ours.size(), 1);
    pactl({ "move-source-output", ours.first(), "test_silent" });
    ASSERT_TRUE(waitFor([&] { return player.process->state() == QProcess::NotRunning; }, 30000));
    pump(1000);
    const auto path = recorder.stop();
    ASSERT_TRUE(path);

    const QString log = micLogLines().join("\n");
    EXPECT_TRUE(log.contains("(only zeros after a move)")) << log.toStdString();
    const auto at16k = [&](const QString& file, const QString& name) {
        const QString out = files.path() + "/" + name;
        run("sox", { file, "-r", "16000", "-c", "1", out });
        return readWave(out).samples;
    };
    const std::vector<float> said = at16k(speech, "said16.wav");
    const std::vector<float> recorded = at16k(*path, "kept16.wav");
    const double kept = SpokenContent::voicedSeconds(recorded);
    const double spoken = SpokenContent::voicedSeconds(said);
    // What is said while the stream sits on the silent source is lost: a
    // few tenths of a second, not the rest of the sentence.
    EXPECT_GE(kept, std::max(heardBefore - 0.1, 0.85 * spoken))
        << "kept " << kept << " of " << spoken << " voiced seconds\n" << log.toStdString();
    const auto placed = SpokenContent::keptStartsAt(recorded, said);
    ASSERT_TRUE(placed);
    EXPECT_LE(placed->startsAt, 0.3);
}
