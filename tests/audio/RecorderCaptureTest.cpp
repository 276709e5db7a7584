#include "audio/RecordingFolder.h"
#include "audio/StreamConverter.h"
#include "fakes/FakeAudioClock.h"
#include "fakes/FakeAudioPlatform.h"
#include "audio/RecorderTestSupport.h"
#include "fakes/SmallDisk.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <sndfile.h>
#include <sys/stat.h>

namespace {

using S = AudioDeviceService;

class RecorderCapture : public ::testing::Test {
protected:
    PrivateCache cache;
    FakeAudioPlatform platform;
    FakeAudioClock clock;
    Recorder recorder { &clock };

    void SetUp() override
    {
        platform.devices.list = std::vector<S::Device> { FakeAudioDevices::input(1, "Built-in", "builtin",
                                                                                 S::transportBuiltIn) };
        platform.devices.defaultIn = 1;
        clearMicLog();
    }

    FakeAudioEngine& engine() { return *platform.capture.latest(); }

    void useFormat(AudioEngine::Format format)
    {
        platform.capture.configure = [this, format](FakeAudioEngine& e) {
            e.defaultDevice = [this] { return platform.devices.defaultIn.value_or(0); };
            e.client = format;
            e.hardware = format;
        };
    }

    size_t streamSize()
    {
        std::lock_guard lock(recorder.samplesLock);
        return recorder.streamSamples.size();
    }
};

double rms(const std::vector<float>& v, size_t from, size_t to)
{
    double sum = 0;
    for (size_t i = from; i < to; ++i)
        sum += double(v[i]) * v[i];
    return std::sqrt(sum / double(to - from));
}

} // namespace

TEST_F(RecorderCapture, StereoCaptureBecomesA16kMonoStreamOfTheFirstChannel)
{
    EXPECT_EQ(StreamConverter::capacity(48000, 4800), 1632u);
    useFormat({ 48000, 2 });
    ASSERT_FALSE(recorder.start());
    EXPECT_EQ(engine().tapFrames, 4096u);
    EXPECT_EQ(engine().tapFormat, (AudioEngine::Format { 48000, 2 }));
    const TestAudio audio = TestAudio::tone(4800, 0.5f, 2);
    for (int i = 0; i < 10; ++i)
        engine().deliver(audio.buffer());
    const auto path = recorder.stop();
    ASSERT_TRUE(path);

    // One second in: 16000 samples, less what the resampler still holds.
    const std::vector<float> stream = recorder.snapshot(0);
    EXPECT_LE(stream.size(), 16000u);
    EXPECT_GE(stream.size(), 15700u);
    // The first channel alone, not a mix with the silent second one.
    EXPECT_NEAR(rms(stream, 2000, stream.size() - 100), 0.5 / std::sqrt(2.0), 0.01);

    SF_INFO info {};
    SNDFILE* f = sf_open(QFile::encodeName(*path).constData(), SFM_READ, &info);
    ASSERT_TRUE(f);
    EXPECT_EQ(info.samplerate, 48000);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.frames, 48000);
    EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_CAF);
    sf_close(f);

    const QFileInfo file(*path);
    EXPECT_TRUE(QRegularExpression("^vocelle-[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\.caf$")
                    .match(file.fileName())
                    .hasMatch())
        << file.fileName().toStdString();
    EXPECT_EQ(file.absolutePath(), RecordingFolder::path());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(*path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(RecordingFolder::path()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(RecorderCapture, MetersPeaksAndCountsSpeechFrames)
{
    ASSERT_FALSE(recorder.start());
    std::vector<float> levels;
    recorder.onLevel = [&](float level) { levels.push_back(level); };
    engine().deliver(TestAudio::tone(4096, 0.02f).buffer());   // rms 0.014: not speech
    engine().deliver(TestAudio::tone(4096, 0.03f).buffer());   // rms 0.021: speech
    engine().deliver(TestAudio::tone(2000, 1.5f).buffer());
    AudioEngine::Buffer noFloat { nullptr, 1, 4096, 48000 };
    engine().deliver(noFloat);
    processEvents();
    ASSERT_EQ(levels.size(), 3u);
    EXPECT_NEAR(levels[0], 0.02f, 1e-4);
    EXPECT_NEAR(levels[1], 0.03f, 1e-4);
    EXPECT_EQ(levels[2], 1.0f);
    {
        std::lock_guard lock(recorder.stateLock);
        EXPECT_EQ(recorder.speechFrames, 4096 + 2000);
        EXPECT_EQ(recorder.sampleRate, 48000);
    }
    recorder.stop();
    // A loud take without rebinds leaves the log alone.
    EXPECT_TRUE(micLogLines().isEmpty());
    // The take stays readable after the stop.
    EXPECT_FALSE(recorder.snapshot(0).empty());
}

TEST_F(RecorderCapture, SilentTakesAreSummarisedInTheLog)
{
    struct Case {
        const char* what;
        float amplitude;
        int buffers;
        QString stop;
    };
    const Case cases[] = {
        { "no buffers", 0, 0, "stop frames=0 dur=0.0s peak=0.0000 rebinds=0 ← SILENT capture" },
        { "quiet buffers", 0.0015f, 10, "stop frames=48000 dur=1.0s peak=0.0015 rebinds=0 ← SILENT capture" },
    };
    for (const Case& c : cases) {
        clearMicLog();
        ASSERT_FALSE(recorder.start());
        const TestAudio audio = TestAudio::tone(4800, c.amplitude);
        for (int i = 0; i < c.buffers; ++i)
            engine().deliver(audio.buffer());
        recorder.stop();
        const QStringList lines = micLogLines();
        ASSERT_EQ(lines.size(), 2) << c.what;
        EXPECT_EQ(lines[0], "start uid=(system default) chosen=unresolved prevDefault=Built-in pinned=false "
                            "engineBound=Built-in sysDefaultNow=Built-in devRate=0 sr=48000 ch=1")
            << c.what;
        EXPECT_EQ(lines[1], c.stop) << c.what;
        std::lock_guard lock(recorder.stateLock);
        EXPECT_EQ(recorder.speechFrames, 0);
    }
    // Stopping again while idle repeats the summary.
    clearMicLog();
    recorder.stop();
    EXPECT_EQ(micLogLines().size(), 2);
}

TEST_F(RecorderCapture, SnapshotAndNormalisation)
{
    useFormat({ 16000, 1 });
    ASSERT_FALSE(recorder.start());
    for (int i = 0; i < 4; ++i)
        engine().deliver(TestAudio::tone(4000, 0.3f, 1, 16000).buffer());
    recorder.stop();
    const qint64 n = qint64(recorder.snapshot(0).size());
    ASSERT_GT(n, 1000);
    EXPECT_EQ(qint64(recorder.snapshot(0, std::nullopt).size()), n);
    EXPECT_TRUE(recorder.snapshot(n).empty());
    EXPECT_TRUE(recorder.snapshot(-1).empty());
    EXPECT_EQ(qint64(recorder.snapshot(n - 490, 1000).size()), 490);
    const std::vector<float> whole = recorder.snapshot(0);
    EXPECT_EQ(recorder.snapshot(10, 5), std::vector<float>(whole.begin() + 10, whole.begin() + 15));

    struct Case {
        float peak;
        float gain;
    };
    for (const Case c : { Case { 0.05f, 8.0f }, Case { 0.5f, 1.9f }, Case { 0.9f, 1.0f }, Case { 0.01f, 1.0f } }) {
        const std::vector<float> in { 0.0f, -c.peak, c.peak / 2 };
        const std::vector<float> out = Recorder::normalized(in);
        ASSERT_EQ(out.size(), 3u);
        EXPECT_NEAR(out[1], -c.peak * c.gain, 1e-5) << c.peak;
        EXPECT_NEAR(out[2], c.peak / 2 * c.gain, 1e-5) << c.peak;
    }
    EXPECT_TRUE(Recorder::normalized({}).empty());
}

TEST_F(RecorderCapture, StreamStopsGrowingAtTwentyMinutesWhileTheFileGoesOn)
{
    useFormat({ 16000, 1 });
    ASSERT_FALSE(recorder.start());
    const TestAudio audio = TestAudio::tone(16000, 0.1f, 1, 16000);
    const int seconds = 20 * 60 + 2;
    for (int i = 0; i < seconds; ++i)
        engine().deliver(audio.buffer());
    const auto path = recorder.stop();
    {
        std::lock_guard lock(recorder.samplesLock);
        EXPECT_TRUE(recorder.streamTruncated);
        EXPECT_LE(qint64(recorder.streamSamples.size()), Recorder::maxStreamSamples);
        EXPECT_GT(qint64(recorder.streamSamples.size()), Recorder::maxStreamSamples - 16000);
    }
    SF_INFO info {};
    SNDFILE* f = sf_open(QFile::encodeName(*path).constData(), SFM_READ, &info);
    ASSERT_TRUE(f);
    EXPECT_EQ(info.frames, qint64(seconds) * 16000);
    sf_close(f);

    // The next take starts empty and untruncated.
    ASSERT_FALSE(recorder.start());
    EXPECT_EQ(streamSize(), 0u);
    std::lock_guard lock(recorder.samplesLock);
    EXPECT_FALSE(recorder.streamTruncated);
}

TEST_F(RecorderCapture, QuickRestartMakesANewEngineAndFile)
{
    ASSERT_FALSE(recorder.start());
    engine().deliver(TestAudio::tone(4800, 0.3f).buffer());
    FakeAudioEngine* first = &engine();
    const auto firstPath = recorder.stop();
    ASSERT_FALSE(recorder.start());
    EXPECT_NE(platform.capture.latest(), first);
    EXPECT_EQ(platform.capture.made, 2);
    EXPECT_EQ(streamSize(), 0u);
    const auto secondPath = recorder.stop();
    ASSERT_TRUE(firstPath && secondPath);
    EXPECT_NE(*firstPath, *secondPath);
    EXPECT_TRUE(QFile::exists(*firstPath));
    EXPECT_TRUE(QFile::exists(*secondPath));
}

TEST_F(RecorderCapture, StartFailures)
{
    using Kind = Recorder::StartError::Kind;
    const AudioEngine::Fault fault { "AudioServerError", "Connection refused" };
    struct Case {
        const char* what;
        std::function<void(FakeAudioEngine&)> setUp;
        Kind kind;
        QString description;
        QStringList logged;
    };
    const QString noInput = Recorder::StartError::noUsableInput().localizedDescription;
    const QString unusable = "start: input reported an unusable format — aborting instead of letting the audio "
                             "engine raise";
    const Case cases[] = {
        { "input node raised", [&](FakeAudioEngine& e) { e.nodeFault = fault; }, Kind::noUsableInput, noInput,
          { "inputNode raised: Connection refused" } },
        { "no input node", [](FakeAudioEngine& e) { e.node = false; }, Kind::noUsableInput, noInput, {} },
        { "formats raised", [&](FakeAudioEngine& e) { e.formatFault = fault; }, Kind::noUsableInput, noInput,
          { "outputFormat raised: Connection refused", unusable } },
        { "no valid format",
          [](FakeAudioEngine& e) {
              e.client = AudioEngine::Format { 0, 1 };
              e.hardware.reset();
          },
          Kind::noUsableInput, noInput, { unusable } },
        { "tap raised", [&](FakeAudioEngine& e) { e.tapFault = fault; }, Kind::raised,
          "installTap failed: Connection refused", { "start: failed — installTap failed: Connection refused" } },
        { "start raised", [&](FakeAudioEngine& e) { e.startFault = AudioEngine::Fault { "AudioServerError", "" }; },
          Kind::raised, "engine.start failed (AudioServerError)",
          { "start: failed — engine.start failed (AudioServerError)" } },
        { "start returned an error", [](FakeAudioEngine& e) { e.startError = QString("No such entity"); },
          Kind::engine, "No such entity", { "start: failed — No such entity" } },
    };
    EXPECT_EQ(noInput, "No usable microphone — the selected input reported an invalid audio format. Check it in "
                       "Settings → General, or unplug and replug it.");
    for (const Case& c : cases) {
        clearMicLog();
        platform.capture.configure = [&](FakeAudioEngine& e) { c.setUp(e); };
        const auto error = recorder.start();
        ASSERT_TRUE(error) << c.what;
        EXPECT_EQ(error->kind, c.kind) << c.what;
        EXPECT_EQ(error->localizedDescription, c.description) << c.what;
        EXPECT_EQ(micLogLines(), c.logged) << c.what;
        EXPECT_FALSE(platform.capture.latest()->running) << c.what;
        EXPECT_FALSE(platform.capture.latest()->tapBlock) << c.what;
        EXPECT_TRUE(platform.devices.listeners.empty()) << c.what;
        // A file made before the failure does not stay behind.
        EXPECT_TRUE(QDir(RecordingFolder::path()).isEmpty()) << c.what;
    }
}

TEST_F(RecorderCapture, StaleClientFormatTapsTheHardwareFormat)
{
    platform.capture.configure = [this](FakeAudioEngine& e) {
        e.defaultDevice = [this] { return platform.devices.defaultIn.value_or(0); };
        e.client = AudioEngine::Format { 44100, 1 };
        e.hardware = AudioEngine::Format { 48000, 2 };
    };
    ASSERT_FALSE(recorder.start());
    EXPECT_EQ(engine().tapFormat, (AudioEngine::Format { 48000, 2 }));
    EXPECT_EQ(micLogLines(), QStringList { "format: client 44100Hz/1ch is stale against hardware 48000Hz/2ch on "
                                           "Built-in — tapping the hardware format" });
}

TEST_F(RecorderCapture, StopLogsContainedFailuresAndCarriesOn)
{
    ASSERT_FALSE(recorder.start());
    engine().deliver(TestAudio::tone(4800, 0.3f).buffer());
    engine().removeTapFault = AudioEngine::Fault { "AudioServerError", "Bad state" };
    engine().stopFault = AudioEngine::Fault { "AudioServerError", "" };
    EXPECT_TRUE(recorder.stop());
    EXPECT_EQ(micLogLines(), (QStringList { "stop: removeTap (stop) raised: Bad state",
                                           "stop: engine.stop raised: AudioServerError" }));
}

TEST_F(RecorderCapture, SilenceAutoStopFiresOncePerTake)
{
    for (const bool autoStop : { true, false }) {
        recorder.autoStop = autoStop;
        recorder.silenceStopSeconds = 0.5;
        int fired = 0;
        recorder.onSilence = [&] { ++fired; };
        ASSERT_FALSE(recorder.start());
        const TestAudio speech = TestAudio::tone(4800, 0.3f);
        const TestAudio quiet = TestAudio::tone(4800, 0.0f);
        engine().deliver(speech.buffer());
        for (int i = 0; i < 5; ++i)
            engine().deliver(quiet.buffer());
        processEvents();
        EXPECT_EQ(fired, 0);
        for (int i = 0; i < 20; ++i)
            engine().deliver(quiet.buffer());
        processEvents();
        EXPECT_EQ(fired, autoStop ? 1 : 0);
        recorder.stop();
    }
}

TEST_F(RecorderCapture, SweepDeletesOnlyLeftoverRecordings)
{
    const QString dir = RecordingFolder::ensure();
    ASSERT_FALSE(dir.isEmpty());
    const QStringList names { "vocelle-1234.caf", "vocelle-1234.wav", "other.caf", "vocelle-x.CAF" };
    for (const QString& name : names) {
        QFile f(dir + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    Recorder::sweepOrphanRecordings();
    EXPECT_EQ(QDir(dir).entryList(QDir::Files, QDir::Name), (QStringList { "other.caf", "vocelle-1234.wav", "vocelle-x.CAF" }));
}

// No room for the recording file on the cache folder's disk (the home
// disk full): the take records in the runtime folder instead, private and
// held in memory, which the start-up sweep clears too. With no room there
// either, the start fails and says it was the disk.
TEST_F(RecorderCapture, AFullDiskLeavesTheRecordingToTheRuntimeFolder)
{
    PrivateRuntime runtime;
    ASSERT_EQ(RecordingFolder::places().size(), 2);
    const QString inMemory = RecordingFolder::places().at(1);
    // Each with room for a take, once free.
    SmallDisk disk(RecordingFolder::path(), 2048);
    SmallDisk runtimeDisk(inMemory, 2048);
    if (!disk.mounted() || !runtimeDisk.mounted())
        GTEST_SKIP() << "cannot mount a small file system here";
    disk.fill();
    ASSERT_FALSE(recorder.start());
    engine().deliver(TestAudio::tone(4800, 0.5f).buffer());
    const auto path = recorder.stop();
    ASSERT_TRUE(path);
    EXPECT_EQ(QFileInfo(*path).absolutePath(), inMemory);
    SF_INFO info {};
    SNDFILE* f = sf_open(QFile::encodeName(*path).constData(), SFM_READ, &info);
    ASSERT_TRUE(f);
    EXPECT_EQ(info.frames, 4800);
    sf_close(f);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(*path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(inMemory).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    Recorder::sweepOrphanRecordings();
    EXPECT_FALSE(QFile::exists(*path));

    runtimeDisk.fill();
    const auto error = recorder.start();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, Recorder::StartError::Kind::diskFull) << error->localizedDescription.toStdString();
    disk.free();
    ASSERT_FALSE(recorder.start());
    EXPECT_EQ(QFileInfo(recorder.stop().value_or(QString())).absolutePath(), RecordingFolder::path());
}

TEST_F(RecorderCapture, RecordingsFolderMustBePrivate)
{
    const QString dir = RecordingFolder::ensure();
    ASSERT_FALSE(dir.isEmpty());
    ::chmod(QFile::encodeName(dir).constData(), 0755);
    EXPECT_EQ(RecordingFolder::ensure(), dir);
    struct stat st {};
    ::stat(QFile::encodeName(dir).constData(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // A symbolic link in its place is refused.
    QDir(dir).removeRecursively();
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QFile::link(elsewhere.path(), dir));
    EXPECT_TRUE(RecordingFolder::ensure().isEmpty());
    const auto error = recorder.start();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, Recorder::StartError::Kind::file);
}
