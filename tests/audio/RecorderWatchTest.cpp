#include "fakes/FakeAudioClock.h"
#include "fakes/FakeAudioPlatform.h"
#include "audio/PulseTestServer.h"
#include "audio/RecorderTestSupport.h"
#include "audio/RecordingFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using S = AudioDeviceService;

class RecorderWatch : public ::testing::Test {
protected:
    PrivateCache cache;
    FakeAudioPlatform platform;
    FakeAudioDevices& devices = platform.devices;
    FakeAudioClock clock;
    Recorder recorder { &clock };
    int lost = 0;
    const TestAudio audio = TestAudio::tone(4800, 0.3f);

    void SetUp() override
    {
        devices.list = std::vector<S::Device> {
            FakeAudioDevices::input(1, "Built-in", "builtin", S::transportBuiltIn),
            FakeAudioDevices::input(2, "USB Mic", "usb", S::transportUSB),
            FakeAudioDevices::input(3, "Headset", "bt", S::transportBluetooth, 1, 16000),
        };
        devices.defaultIn = 1;
        recorder.onCaptureLost = [this] { ++lost; };
        clearMicLog();
    }

    FakeAudioEngine& engine() { return *platform.capture.latest(); }

    void choose(const QString& uid, const QString& name = {})
    {
        recorder.inputDeviceUID = uid;
        recorder.inputDeviceName = name;
    }

    QStringList lines(const QString& prefix)
    {
        QStringList found;
        for (const QString& line : micLogLines()) {
            if (line.startsWith(prefix))
                found << line;
        }
        return found;
    }
};

} // namespace

TEST_F(RecorderWatch, PinsTheChosenMicAndPutsTheDefaultBack)
{
    choose("usb");
    ASSERT_FALSE(recorder.start());
    EXPECT_EQ(devices.defaultSets, std::vector<quint32> { 2 });
    EXPECT_EQ(engine().bound, 2u);
    recorder.stop();
    EXPECT_EQ(devices.defaultSets, (std::vector<quint32> { 2, 1 }));
    EXPECT_EQ(lines("start "), QStringList { "start uid=usb chosen=USB Mic prevDefault=Built-in pinned=true "
                                             "engineBound=USB Mic sysDefaultNow=USB Mic devRate=48000 sr=48000 ch=1" });

    // Already the default: nothing switched, nothing bound.
    clearMicLog();
    devices.defaultSets.clear();
    choose("builtin");
    ASSERT_FALSE(recorder.start());
    EXPECT_EQ(engine().bound, 0u);
    recorder.stop();
    EXPECT_TRUE(devices.defaultSets.empty());
    EXPECT_TRUE(lines("start ").first().contains(" pinned=false "));

    // A Bluetooth default is replaced by the fallback and not put back.
    devices.defaultIn = 3;
    choose("");
    ASSERT_FALSE(recorder.start());
    EXPECT_EQ(engine().bound, 2u);
    recorder.stop();
    EXPECT_EQ(devices.defaultSets, std::vector<quint32> { 2 });
    EXPECT_EQ(devices.defaultIn, 2u);
}

TEST_F(RecorderWatch, SettlingTheDefaultGivesUpAfter400ms)
{
    devices.defaultFollows = false;
    choose("usb");
    ASSERT_FALSE(recorder.start());
    EXPECT_EQ(lines("start: "), QStringList { "start: default input did not switch to USB Mic within 400ms" });
    EXPECT_NEAR(clock.slept, 0.46, 0.011);
}

TEST_F(RecorderWatch, WhereTheDefaultCannotBeSwitchedTheInputIsBound)
{
    devices.pinningAllowed = false;
    choose("usb");
    ASSERT_FALSE(recorder.start());
    EXPECT_TRUE(devices.defaultSets.empty());
    EXPECT_EQ(engine().bound, 2u);
    EXPECT_EQ(clock.slept, 0);
    recorder.stop();
    EXPECT_TRUE(devices.defaultSets.empty());

    clearMicLog();
    platform.capture.configure = [this](FakeAudioEngine& e) {
        e.defaultDevice = [this] { return devices.defaultIn.value_or(0); };
        e.refuseBinding = true;
    };
    ASSERT_FALSE(recorder.start());
    EXPECT_EQ(lines("start: "), QStringList { "start: could NOT bind chosen mic USB Mic — capture is on Built-in" });
}

TEST_F(RecorderWatch, LowNominalRateIsRaisedForTheTake)
{
    devices.find(1)->nominalRate = 16000;
    devices.find(1)->rateRanges = std::vector<std::pair<double, double>> { { 8000, 16000 }, { 44100, 48000 } };
    choose("builtin");
    ASSERT_FALSE(recorder.start());
    EXPECT_EQ(devices.rateSets, (std::vector<std::pair<quint32, double>> { { 1, 48000 } }));
    recorder.stop();
    EXPECT_EQ(devices.rateSets, (std::vector<std::pair<quint32, double>> { { 1, 48000 }, { 1, 16000 } }));
    EXPECT_TRUE(lines("start ").first().contains(" devRate=48000 "));

    // A Bluetooth device keeps its rate.
    devices.rateSets.clear();
    choose("bt");
    ASSERT_FALSE(recorder.start());
    recorder.stop();
    EXPECT_TRUE(devices.rateSets.empty());
}

TEST_F(RecorderWatch, NoAudioRebindsFourTimesThenCaptureIsLost)
{
    ASSERT_FALSE(recorder.start());
    EXPECT_EQ(clock.pending(), std::vector<double> { 0.7 });
    clock.advance(0.7);
    EXPECT_EQ(lines("REBIND"),
              QStringList { "REBIND 1/4 (no audio within 700ms of start): bound=Built-in → system default" });
    EXPECT_EQ(clock.pending(), std::vector<double> { 1.5 });
    clock.advance(1.5 * 3);
    EXPECT_EQ(lines("REBIND").size(), 4);
    EXPECT_EQ(lines("REBIND").last(),
              "REBIND 4/4 (no audio within 1500ms of start): bound=Built-in → system default");
    EXPECT_EQ(platform.capture.made, 5);
    clock.advance(1.5);
    EXPECT_EQ(lines("CAPTURE LOST"), QStringList { "CAPTURE LOST (no audio within 1500ms of start) after 4 rebinds — "
                                                   "bound=Built-in, engineRunning=true; ending the session" });
    // Nothing later in the take declares it again.
    engine().running = false;
    devices.fireDefaultChanged();
    clock.advance(5);
    processEvents();
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(lines("CAPTURE LOST").size(), 1);

    recorder.stop();
    EXPECT_TRUE(clock.pending().empty());
}

TEST_F(RecorderWatch, RecoveredTakeIsSummarisedAtStop)
{
    ASSERT_FALSE(recorder.start());
    const QString firstFile = *recorder.stop();
    ASSERT_FALSE(recorder.start());
    clock.advance(0.7);
    engine().deliver(audio.buffer());
    clock.advance(1.5);
    const auto path = recorder.stop();
    ASSERT_TRUE(path);
    EXPECT_NE(*path, firstFile);
    const QStringList log = micLogLines();
    ASSERT_GE(log.size(), 3);
    EXPECT_TRUE(log[log.size() - 3].startsWith("REBIND 1/4"));
    EXPECT_TRUE(log[log.size() - 2].startsWith("start uid=(system default)"));
    EXPECT_EQ(log.last(), "stop frames=4800 dur=0.1s peak=0.3000 rebinds=1 (recovered)");
    // The stream and the file went on across the rebind: each take leaves
    // its one file.
    EXPECT_FALSE(recorder.snapshot(0).empty());
    QStringList left = QDir(RecordingFolder::path()).entryList(QDir::Files);
    QStringList expected { QFileInfo(firstFile).fileName(), QFileInfo(*path).fileName() };
    left.sort();
    expected.sort();
    EXPECT_EQ(left, expected);
}

TEST_F(RecorderWatch, BluetoothGetsThreeSecondsForItsFirstBuffer)
{
    choose("bt");
    ASSERT_FALSE(recorder.start());
    EXPECT_EQ(clock.pending(), std::vector<double> { 3.0 });
}

TEST_F(RecorderWatch, DriftNotificationsAreDebounced)
{
    ASSERT_FALSE(recorder.start());
    engine().deliver(audio.buffer());
    engine().running = false;
    devices.fireDefaultChanged();
    clock.advance(0.05);
    devices.fireDefaultChanged();
    clock.advance(0.05);
    devices.fireDefaultChanged();
    clock.advance(0.249);
    EXPECT_TRUE(lines("REBIND").isEmpty());
    clock.advance(0.002);
    EXPECT_EQ(lines("REBIND"),
              QStringList { "REBIND 1/4 (system default changed, engine stopped): bound=Built-in → system default" });

    // Soon after a rebind a check waits until half a second has passed.
    engine().deliver(audio.buffer());
    clock.advance(0.1);
    engine().reconfigure();
    // The check ran 1 ms before this advance ended.
    EXPECT_NEAR(clock.pending().front(), 0.399, 1e-6);
}

TEST_F(RecorderWatch, SpentBudgetOnADriftedDeviceIsLoggedOnceThenLossEndsTheTake)
{
    choose("usb");
    ASSERT_FALSE(recorder.start());
    for (int i = 0; i < 5; ++i) {
        engine().deliver(audio.buffer());
        engine().bound = 1; // the input moved to another device
        engine().reconfigure();
        clock.advance(0.5);
    }
    EXPECT_EQ(lines("REBIND").size(), 4);
    EXPECT_EQ(lines("REBIND").first(), "REBIND 1/4 (engine reconfigured): bound=Built-in → USB Mic");
    engine().reconfigure();
    clock.advance(0.5);
    EXPECT_EQ(lines("drift"), QStringList { "drift (engine reconfigured): 4 rebinds already used this recording — "
                                            "staying on Built-in instead of looping" });
    EXPECT_EQ(lost, 0);

    engine().running = false;
    engine().reconfigure();
    clock.advance(0.5);
    processEvents();
    EXPECT_EQ(lines("CAPTURE LOST"), QStringList { "CAPTURE LOST (engine stopped: engine reconfigured) after 4 "
                                                   "rebinds — bound=Built-in, engineRunning=false; ending the session" });
    EXPECT_EQ(lost, 1);
}

TEST_F(RecorderWatch, HealthyCaptureIsLeftAlone)
{
    choose("usb");
    ASSERT_FALSE(recorder.start());
    engine().deliver(audio.buffer());
    devices.fireDefaultChanged();
    clock.advance(2);
    EXPECT_TRUE(lines("REBIND").isEmpty());

    // A Bluetooth device nobody asked for counts as drift.
    engine().bound = 3;
    engine().reconfigure();
    clock.advance(0.5);
    EXPECT_EQ(lines("REBIND"), QStringList { "REBIND 1/4 (engine reconfigured): bound=Headset → USB Mic" });
}

TEST_F(RecorderWatch, UnpluggedMicRebindsToTheSystemDefault)
{
    choose("usb");
    ASSERT_FALSE(recorder.start());
    engine().deliver(audio.buffer());
    devices.list->erase(devices.list->begin() + 1);
    engine().running = false;
    engine().reconfigure();
    clock.advance(0.5);
    EXPECT_EQ(lines("REBIND"),
              QStringList { "REBIND 1/4 (engine reconfigured, engine stopped): bound=id2 → system default" });
    EXPECT_EQ(engine().bound, 0u);
    EXPECT_TRUE(engine().running);
}

TEST_F(RecorderWatch, FailedRebindsLeaveCaptureStoppedAndTryAgain)
{
    ASSERT_FALSE(recorder.start());
    platform.capture.configure = [](FakeAudioEngine& e) { e.node = false; };
    clock.advance(0.7);
    EXPECT_EQ(lines("REBIND:"), QStringList { "REBIND: new engine has no usable input node — capture ends here" });
    EXPECT_EQ(clock.pending(), std::vector<double> { 1.5 });

    platform.capture.configure = [](FakeAudioEngine& e) { e.startError = QString("Connection terminated"); };
    clock.advance(1.5);
    EXPECT_EQ(lines("REBIND:").last(), "REBIND: engine restart failed — Connection terminated");

    platform.capture.configure = [](FakeAudioEngine& e) { e.hardware = e.client = AudioEngine::Format { 0, 0 }; };
    clock.advance(1.5);
    EXPECT_EQ(lines("REBIND:").last(), "REBIND: none reported an unusable format — leaving capture stopped rather "
                                       "than letting the audio engine raise");
    EXPECT_EQ(clock.pending(), std::vector<double> { 1.5 });
}

// The only microphone unplugged: with none left, the first rebind finds no
// input and the take ends at once, keeping what came before, instead of
// spending the rebinds while the user talks into nothing.
TEST_F(RecorderWatch, NoMicrophoneLeftEndsTheTakeAtOnce)
{
    ASSERT_FALSE(recorder.start());
    engine().deliver(audio.buffer());
    devices.list->clear();
    platform.capture.configure = [](FakeAudioEngine& e) { e.node = false; };
    engine().running = false;
    engine().reconfigure();
    clock.advance(0.25);
    processEvents();
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(lines("CAPTURE LOST"), QStringList { "CAPTURE LOST (no microphone left) after 1 rebinds — "
                                                   "bound=unavailable, engineRunning=false; ending the session" });
    // Nothing more is tried, or said, before the session stops the take.
    clock.advance(10);
    processEvents();
    EXPECT_EQ(lines("REBIND ").size(), 1);
    EXPECT_EQ(lost, 1);
    recorder.stop();
    EXPECT_FALSE(recorder.snapshot(0).empty()); // what came before
}

TEST_F(RecorderWatch, TheLogCreatesItsFolder)
{
    QDir(DataFolder::path()).removeRecursively();
    MicLog::write("first line");
    EXPECT_EQ(micLogLines(), QStringList { "first line" });
    MicLog::write("second line");
    EXPECT_EQ(micLogLines(), (QStringList { "first line", "second line" }));
    EXPECT_TRUE(QRegularExpression(R"(^\[\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ\] first line\n$)")
                    .match(MicLog::line("first line"))
                    .hasMatch());
}

// Following the system default: capture still on the old default after the
// default changed (a stream the server keeps where it started) is drift;
// a default that is no input (the speakers' monitor) is not followed.
TEST_F(RecorderWatch, ATakeOnTheSystemDefaultFollowsIt)
{
    ASSERT_FALSE(recorder.start());
    engine().defaultDevice = [] { return 1u; };
    engine().deliver(audio.buffer());
    devices.defaultIn = 9; // not an input
    devices.fireDefaultChanged();
    clock.advance(0.5);
    EXPECT_TRUE(lines("REBIND").isEmpty());

    devices.defaultIn = 2; // a USB microphone plugged in
    devices.fireDefaultChanged();
    clock.advance(0.5);
    EXPECT_EQ(lines("REBIND"), QStringList { "REBIND 1/4 (system default changed): bound=Built-in → system default" });
    EXPECT_TRUE(engine().running);
}

// On a loaded machine the first buffer of a capture the audio system reports
// as running can take seconds: it is waited for, not rebuilt (which would
// throw away what is on its way). One that never comes is rebuilt once the
// wait is over; a capture not running is rebuilt at once (above).
TEST_F(RecorderWatch, ALateFirstBufferOfARunningCaptureIsWaitedFor)
{
    platform.capture.configure = [this](FakeAudioEngine& e) {
        e.defaultDevice = [this] { return devices.defaultIn.value_or(0); };
        e.flowing = true;
    };
    ASSERT_FALSE(recorder.start());
    clock.advance(3.0);
    engine().deliver(audio.buffer());
    clock.advance(10);
    EXPECT_TRUE(lines("REBIND").isEmpty());
    EXPECT_EQ(platform.capture.made, 1);
    recorder.stop();

    ASSERT_FALSE(recorder.start());
    clock.advance(5.5);
    EXPECT_TRUE(lines("REBIND").isEmpty());
    clock.advance(0.1);
    EXPECT_EQ(lines("REBIND"),
              QStringList { "REBIND 1/4 (no audio within 5600ms of start): bound=Built-in → system default" });
}

// A stream the audio system moves keeps running where it went (the user
// moved it, the default changed, its microphone went away): capture follows
// it without a gap, and later checks leave it there. Moved onto a Bluetooth
// headset nobody asked for, or moved and then stopped, it is bound again.
TEST_F(RecorderWatch, AMovedStreamIsFollowedNotRebuilt)
{
    const struct {
        const char* uid;
        quint32 to;
        const char* moved;
    } follows[] = {
        { "", 2, "moved: the audio system moved capture to USB Mic — following it" },
        { "usb", 1, "moved: the audio system moved capture to Built-in — following it" },
    };
    for (const auto& c : follows) {
        SCOPED_TRACE(c.uid);
        clearMicLog();
        choose(c.uid);
        ASSERT_FALSE(recorder.start());
        const int made = platform.capture.made;
        engine().deliver(audio.buffer());
        engine().moveTo(c.to);
        clock.advance(0.5);
        devices.fireDefaultChanged();
        engine().reconfigure();
        clock.advance(0.5);
        EXPECT_TRUE(lines("REBIND").isEmpty());
        EXPECT_EQ(platform.capture.made, made);
        EXPECT_EQ(lines("moved"), QStringList { c.moved });
        EXPECT_TRUE(recorder.interrupted());
        recorder.stop();
    }

    clearMicLog();
    choose("");
    ASSERT_FALSE(recorder.start());
    engine().deliver(audio.buffer());
    engine().moveTo(3);
    clock.advance(0.5);
    EXPECT_EQ(lines("REBIND"), QStringList { "REBIND 1/4 (stream moved): bound=Headset → system default" });
    engine().deliver(audio.buffer());
    engine().moveTo(2);
    engine().running = false;
    engine().reconfigure();
    clock.advance(0.5);
    EXPECT_EQ(lines("REBIND").last(),
              "REBIND 2/4 (engine reconfigured, engine stopped): bound=USB Mic → system default");
    EXPECT_TRUE(lines("moved").isEmpty());
}

// After a rebind, a take that had sound and now gets only zeros is bound
// once more. Zeros after that are kept as they come (a gated microphone in
// a pause, a Bluetooth link still coming up): no further rebind, and the
// take is never ended for them. Zeros from a capture the audio system
// reports as running are what the microphone gives: no rebind at all.
TEST_F(RecorderWatch, OnlyZerosAfterARebindBindOnceMoreAndNeverEndTheTake)
{
    const TestAudio zeros = TestAudio::tone(4800, 0.0f);
    const auto cutThenZeros = [&](int seconds) {
        engine().deliver(audio.buffer());
        engine().running = false;
        engine().reconfigure();
        clock.advance(0.5);
        for (int i = 0; i < seconds * 2; ++i) {
            engine().deliver(zeros.buffer());
            clock.advance(0.5);
        }
    };
    platform.capture.configure = [this](FakeAudioEngine& e) {
        e.defaultDevice = [this] { return devices.defaultIn.value_or(0); };
        e.flowing = true;
    };
    ASSERT_FALSE(recorder.start());
    cutThenZeros(10);
    EXPECT_EQ(lines("REBIND").size(), 1);
    recorder.stop();
    clearMicLog();

    platform.capture.configure = [this](FakeAudioEngine& e) {
        e.defaultDevice = [this] { return devices.defaultIn.value_or(0); };
    };
    ASSERT_FALSE(recorder.start());
    cutThenZeros(20);
    processEvents();
    EXPECT_EQ(lines("REBIND").size(), 2);
    EXPECT_EQ(lines("REBIND").last(),
              "REBIND 2/4 (only zeros within 1500ms of the rebind): bound=Built-in → system default");
    EXPECT_TRUE(lines("CAPTURE LOST").isEmpty());
    EXPECT_EQ(lost, 0);
    EXPECT_TRUE(clock.pending().empty());

    // Zeros before any rebind are a quiet microphone, nothing more.
    recorder.stop();
    clearMicLog();
    ASSERT_FALSE(recorder.start());
    for (int i = 0; i < 10; ++i) {
        engine().deliver(zeros.buffer());
        clock.advance(0.5);
    }
    EXPECT_TRUE(micLogLines().isEmpty());
}

// A microphone muted in the audio system gives only zeros: that is said,
// once, and the take goes on where it is, whether found at the start or
// after a rebind. Sound after that says it is back.
TEST_F(RecorderWatch, AMutedMicrophoneIsSaidAndTheTakeGoesOn)
{
    const TestAudio zeros = TestAudio::tone(4800, 0.0f);
    std::vector<bool> said;
    recorder.onInputMuted = [&](bool muted) { said.push_back(muted); };
    for (const bool afterRebind : { false, true }) {
        SCOPED_TRACE(afterRebind ? "after a rebind" : "at the start");
        clearMicLog();
        said.clear();
        platform.capture.configure = [this, afterRebind](FakeAudioEngine& e) {
            e.defaultDevice = [this] { return devices.defaultIn.value_or(0); };
            e.muted = !afterRebind;
        };
        ASSERT_FALSE(recorder.start());
        if (afterRebind) {
            engine().deliver(audio.buffer());
            platform.capture.configure = [this](FakeAudioEngine& e) {
                e.defaultDevice = [this] { return devices.defaultIn.value_or(0); };
                e.muted = true;
            };
            engine().running = false;
            engine().reconfigure();
            clock.advance(0.5);
        }
        const int made = platform.capture.made;
        for (int i = 0; i < 20; ++i) {
            engine().deliver(zeros.buffer());
            clock.advance(0.5);
        }
        processEvents();
        EXPECT_EQ(lines("muted"), QStringList { "muted: Built-in is muted in the audio system — the take goes on" });
        EXPECT_EQ(said, std::vector<bool> { true });
        EXPECT_TRUE(recorder.inputMuted());
        EXPECT_EQ(platform.capture.made, made);
        EXPECT_EQ(lost, 0);

        engine().deliver(audio.buffer());
        processEvents();
        EXPECT_EQ(said, (std::vector<bool> { true, false }));
        EXPECT_FALSE(recorder.inputMuted());
        recorder.stop();
    }
}

// A rebind keeps the take's recording file, which holds what was said
// before it; the new capture's buffers go on in it, converted to its format
// where the new device gives another rate and channel count.
TEST_F(RecorderWatch, AReboundTakeKeepsItsFileWithWhatCameBefore)
{
    ASSERT_FALSE(recorder.start());
    engine().deliver(audio.buffer()); // 0.1 s at 48 kHz, mono
    platform.capture.configure = [this](FakeAudioEngine& e) {
        e.defaultDevice = [this] { return devices.defaultIn.value_or(0); };
        e.client = e.hardware = AudioEngine::Format { 16000, 2 };
    };
    engine().running = false;
    engine().reconfigure();
    clock.advance(0.5);
    ASSERT_EQ(lines("REBIND").size(), 1);
    const TestAudio after = TestAudio::tone(16000, 0.3f, 2, 16000); // 1 s
    engine().deliver(after.buffer());
    const auto path = recorder.stop();
    ASSERT_TRUE(path);
    const PulseTestServer::Wave kept = PulseTestServer::readWave(*path);
    EXPECT_EQ(kept.rate, 48000);
    EXPECT_NEAR(double(kept.samples.size()) / 48000, 1.1, 0.03); // less what the resampler holds back
    // The tone throughout, before the rebind and after it.
    for (const double at : { 0.05, 0.5, 1.0 }) {
        float peak = 0;
        for (size_t i = size_t(at * 48000); i < size_t(at * 48000) + 480; ++i)
            peak = std::max(peak, std::abs(kept.samples[i]));
        EXPECT_NEAR(peak, 0.3f, 0.03f) << at;
    }
    EXPECT_EQ(QDir(RecordingFolder::path()).entryList(QDir::Files).size(), 1);
}

// The audio server goes away mid-take (it restarts): the take waits for it,
// says so, and asks again every tenth of a second, so capture goes on as
// soon as the server answers with its microphone; the wait counts as no
// rebind, and the take is never ended for it within the wait's bound.
TEST_F(RecorderWatch, ATakeWaitsForTheAudioServerAndGoesOnAtOnce)
{
    bool server = true;
    platform.capture.configure = [&](FakeAudioEngine& e) {
        e.defaultDevice = [this] { return devices.defaultIn.value_or(0); };
        e.server = [&] { return server; };
    };
    std::vector<bool> said;
    recorder.onServerAway = [&](bool away) { said.push_back(away); };
    ASSERT_FALSE(recorder.start());
    engine().deliver(audio.buffer());

    server = false;
    engine().running = false;
    engine().reconfigure();
    clock.advance(0.5);
    processEvents();
    EXPECT_EQ(said, std::vector<bool> { true });
    EXPECT_EQ(lines("audio server"), QStringList { "audio server: not answering — waiting for it to come back" });
    // Away for twenty seconds: no rebind is spent, nothing is lost.
    clock.advance(20);
    EXPECT_EQ(lines("REBIND").size(), 1);
    EXPECT_EQ(lost, 0);

    // Back, but its devices not yet there: still waiting.
    engine().node = false;
    server = true;
    clock.advance(0.1);
    clock.advance(0.1);
    EXPECT_EQ(lines("REBIND").size(), 1);
    engine().node = true;
    clock.advance(0.1);
    processEvents();
    EXPECT_EQ(said, (std::vector<bool> { true, false }));
    EXPECT_EQ(lines("REBIND").size(), 2);
    EXPECT_TRUE(lines("REBIND").last().startsWith("REBIND 0/4 (audio server back)"));
    ASSERT_TRUE(engine().running);
    engine().deliver(audio.buffer());
    clock.advance(5);
    EXPECT_EQ(lost, 0);
    EXPECT_TRUE(recorder.interrupted());
    recorder.stop();
    EXPECT_TRUE(clock.pending().empty());

    // A server that does not come back within the bound ends the take.
    ASSERT_FALSE(recorder.start());
    server = false;
    engine().running = false;
    engine().reconfigure();
    clock.advance(Recorder::serverWaitLimit + 1);
    processEvents();
    EXPECT_EQ(lost, 1);
    recorder.stop();
    server = true;
}
