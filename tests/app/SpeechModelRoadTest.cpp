// The speech model as the session meets it at a first start: the stand-by
// serves while Parakeet loads behind it, the swap waits for the dictation,
// and a recording that no model could hear is refused with the reason.
#include "app/DictationModel.h"
#include "platform/ComputeBudget.h"
#include "speech/ParakeetTranscriber.h"
#include "speech/SpeechModelChooser.h"
#include "storage/Config.h"

#include "SessionFakes.h"
#include "fakes/GatedSpeechEngine.h"
#include "speech/SpeechTestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

const QString downloadingText = QString::fromUtf8("Model downloading \u2014 try later");
const QString noParakeet = QString::fromUtf8("No speech model yet \u2014 couldn't download Parakeet");
const QString noSmall = QString::fromUtf8("No speech model yet \u2014 couldn't download small.en");

struct ModelRoad {
    FakeSession fakes;
    GatedEngines engines;
    std::unique_ptr<DictationModel> model;

    explicit ModelRoad(const QString& chosen = QStringLiteral("parakeet-v2"))
    {
        clearDataFolder();
        Config::set(QStringLiteral("whisperlineModel"), chosen);
        DictationServices services = fakes.services();
        services.makeEngine = engines.factory();
        model = std::make_unique<DictationModel>(std::move(services));
        model->speechModels().setRetryDelays(3'600'000, 3'600'000);
        drainEvents();
    }
    ~ModelRoad()
    {
        engines.endAll();
        model.reset();
        fakes.clock += 3600;
        drainEvents();
    }

    std::shared_ptr<GatedSpeechEngine> engine(const QString& name) const { return engines.named(name); }
    std::shared_ptr<GatedSpeechEngine> standBy() const { return engine(QStringLiteral("base.en")); }
    std::shared_ptr<GatedSpeechEngine> parakeet() const { return engine(QStringLiteral("parakeet-v2")); }

    void dictate()
    {
        model->beginRecording();
        drainEvents();
        fakes.clock += 2;
        model->setStopReason(QStringLiteral("toggle"));
        model->endAndProcess();
        drainEvents();
    }
    // Moves the test clock past the waits that are due.
    void wait(double seconds)
    {
        fakes.clock += seconds;
        drainEvents();
        drainEvents();
    }
};

} // namespace

// Whatever finishes first, the end state is the same: Parakeet serves when
// it loaded, the stand-by when only it did, and nothing pretends otherwise.
TEST(SpeechModelRoad, EachOrderOfCompletion)
{
    struct Case {
        const char* name;
        bool parakeetFirst;
        bool standByOk;
        bool parakeetOk;
        const char* serving;
        const char* status;
        bool failed;
        bool chosenFailed;
    };
    const Case cases[] = {
        {"stand-by, then Parakeet", false, true, true, "parakeet-v2", "Ready", false, false},
        {"Parakeet before the stand-by", true, true, true, "parakeet-v2", "Ready", false, false},
        {"stand-by failed, Parakeet loaded", false, false, true, "parakeet-v2", "Ready", false, false},
        {"Parakeet failed", false, true, false, "base.en", "Ready", false, true},
        {"Parakeet failed first", true, true, false, "base.en", "Ready", false, true},
        {"both failed", false, false, false, "base.en", "No speech model yet \u2014 couldn't download Parakeet", true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelRoad r;
        QStringList said;
        QObject::connect(r.model.get(), &DictationModel::statusChanged, [&] { said << r.model->status(); });
        EXPECT_EQ(r.model->status(), QString::fromUtf8("Loading model\u2026"));
        EXPECT_EQ(r.model->activeModel(), "base.en");
        EXPECT_TRUE(r.model->parakeetLoading());
        if (c.parakeetFirst) {
            r.parakeet()->finish(c.parakeetOk);
            drainEvents();
            EXPECT_TRUE(r.model->parakeetLoading()); // it waits behind the stand-by's load
        }
        r.standBy()->finish(c.standByOk);
        drainEvents();
        if (c.standByOk) {
            EXPECT_TRUE(r.model->modelReady());
            EXPECT_EQ(r.model->status(), "Ready"); // at once, Parakeet or not
        } else if (!c.parakeetFirst) {
            // The stand-by failed, Parakeet still loads: loading, not missing.
            EXPECT_EQ(r.model->status(), QString::fromUtf8("Loading model\u2026"));
            EXPECT_FALSE(r.model->modelMissing());
            EXPECT_EQ(r.model->modelWord(), "Loading");
        }
        r.parakeet()->finish(c.parakeetOk);
        drainEvents();
        EXPECT_EQ(r.model->activeModel(), c.serving);
        EXPECT_EQ(r.model->status(), c.status);
        EXPECT_EQ(r.model->modelReady(), !c.failed);
        EXPECT_EQ(r.model->modelLoadFailed(), c.failed);
        EXPECT_FALSE(r.model->parakeetLoading());
        EXPECT_EQ(r.model->chosenModelFailed(), c.chosenFailed);
        EXPECT_EQ(r.model->modelMissing(), c.failed);
        // No failure shown on the way to a model that loaded.
        EXPECT_FALSE(said.join(u'|').contains(QStringLiteral("No speech model")) && !c.failed)
            << said.join(u'|').toStdString();
        EXPECT_FALSE(said.join(u'|').contains(QStringLiteral("failed to load"))) << said.join(u'|').toStdString();
        if (!c.failed) {
            r.dictate();
            EXPECT_EQ(r.fakes.insertion->pasted, QStringList {QStringLiteral("%1 heard you").arg(c.serving)});
        }
    }
}

// A dictation while Parakeet still downloads is heard by the stand-by; the
// download's progress is published meanwhile and refuses nothing.
TEST(SpeechModelRoad, DictationDuringTheLoadIsServedByTheStandBy)
{
    ModelRoad r;
    r.standBy()->finish(true);
    drainEvents();
    ASSERT_TRUE(r.parakeet()->progress);
    r.parakeet()->progress(0.4);
    drainEvents();
    EXPECT_EQ(r.model->modelDownloadProgress(), 0.4);
    EXPECT_EQ(r.model->downloadingModel(), "parakeet-v2");

    r.dictate();
    EXPECT_EQ(r.fakes.insertion->pasted, QStringList {"base.en heard you"});
    EXPECT_EQ(r.model->status(), "Ready");
    EXPECT_EQ(r.parakeet()->heardCalls, 0);
}

// Parakeet that loads while a dictation is processed comes in only after it.
TEST(SpeechModelRoad, SwapWaitsForTheDictationToEnd)
{
    ModelRoad r;
    r.standBy()->finish(true);
    drainEvents();
    r.standBy()->holdTranscriptions = true;
    r.dictate();
    ASSERT_TRUE(r.model->busy());

    r.parakeet()->finish(true);
    r.wait(1.0); // several idle polls
    EXPECT_EQ(r.model->activeModel(), "base.en");
    EXPECT_TRUE(r.model->parakeetLoading());

    r.standBy()->release();
    drainEvents();
    EXPECT_EQ(r.fakes.insertion->pasted, QStringList {"base.en heard you"}); // finished where it started
    r.wait(0.3);
    EXPECT_EQ(r.model->activeModel(), "parakeet-v2");
    EXPECT_FALSE(r.model->parakeetLoading());
    EXPECT_EQ(r.model->status(), "Ready");

    r.dictate();
    EXPECT_EQ(r.fakes.insertion->pasted.last(), "parakeet-v2 heard you");
}

// Choosing another model while Parakeet loads: the stand-by serves on until
// the new one has loaded, and the late Parakeet does not replace it.
TEST(SpeechModelRoad, AModelChosenMeanwhileWins)
{
    ModelRoad r;
    r.standBy()->finish(true);
    drainEvents();
    const auto parakeet = r.parakeet();
    r.model->setWhisperModel(QStringLiteral("small.en"));
    EXPECT_EQ(r.model->activeModel(), "base.en");
    EXPECT_EQ(r.model->pendingModel(), "small.en");
    r.dictate();
    EXPECT_EQ(r.fakes.insertion->pasted, QStringList {"base.en heard you"});
    r.engine(QStringLiteral("small.en"))->finish(true);
    parakeet->finish(true);
    r.wait(1.0);
    EXPECT_EQ(r.model->activeModel(), "small.en");
    EXPECT_EQ(r.model->config().whisperModel, "small.en");
    EXPECT_TRUE(r.model->modelReady());
    EXPECT_FALSE(r.model->parakeetLoading());
}

// Nothing that could hear the take: the recording does not start, the reason
// is said, and the status goes back to the model's state, not "Ready".
TEST(SpeechModelRoad, NoModelRefusesTheRecording)
{
    struct Case {
        const char* name;
        std::function<void(ModelRoad&)> arrange;
        QString said;
        QString after;
    };
    const Case cases[] = {
        {"stand-by downloading", [](ModelRoad& r) { r.standBy()->progress(0.2); }, downloadingText,
         QString::fromUtf8("Loading model\u2026")},
        {"both failed",
         [](ModelRoad& r) {
             r.standBy()->finish(false);
             r.parakeet()->finish(false);
         },
         noParakeet, noParakeet},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelRoad r;
        c.arrange(r);
        drainEvents();
        r.model->beginRecording();
        drainEvents();
        EXPECT_EQ(r.fakes.recorder->starts, 0);
        EXPECT_EQ(r.model->status(), c.said);
        EXPECT_EQ(r.fakes.shell->hudShows, 1);
        r.wait(1.7);
        EXPECT_EQ(r.model->status(), c.after);

        r.fakes.hotKeys->press(1); // the dictation shortcut says the same, on the pill
        drainEvents();
        EXPECT_EQ(r.fakes.recorder->starts, 0);
        EXPECT_EQ(r.model->status(), c.said);
        EXPECT_EQ(r.fakes.shell->hudShows, 2);
        r.wait(1.7);

        r.fakes.hotKeys->press(3); // an Ask is refused alike
        drainEvents();
        EXPECT_EQ(r.fakes.recorder->starts, 0);
    }
}

// With no model, the pill says so on the dictation key's press and keeps
// saying it while the key is held, however long; from the release on, for
// the usual moment. A release that never comes leaves it up half a minute.
TEST(SpeechModelRoad, NoModelIsSaidWhileTheKeyIsHeld)
{
    ModelRoad r;
    r.standBy()->finish(false);
    r.parakeet()->finish(false);
    drainEvents();
    r.fakes.hotKeys->press(1);
    drainEvents();
    EXPECT_EQ(r.fakes.recorder->starts, 0);
    EXPECT_EQ(r.model->status(), noParakeet);
    ASSERT_TRUE(r.fakes.shell->hudShown);
    r.wait(1.7);
    r.wait(5);
    EXPECT_TRUE(r.fakes.shell->hudShown) << "gone while the key is held";
    r.fakes.hotKeys->release(1);
    drainEvents();
    r.wait(1);
    EXPECT_TRUE(r.fakes.shell->hudShown);
    r.wait(0.7);
    EXPECT_FALSE(r.fakes.shell->hudShown);
    EXPECT_EQ(r.model->status(), noParakeet);

    r.fakes.hotKeys->press(1); // its release lost
    drainEvents();
    ASSERT_TRUE(r.fakes.shell->hudShown);
    r.wait(29);
    EXPECT_TRUE(r.fakes.shell->hudShown);
    r.wait(1.1);
    EXPECT_FALSE(r.fakes.shell->hudShown);

    // A tap's release comes at once: the usual moment.
    r.fakes.hotKeys->press(1);
    r.fakes.hotKeys->release(1);
    drainEvents();
    ASSERT_TRUE(r.fakes.shell->hudShown);
    r.wait(1.7);
    EXPECT_FALSE(r.fakes.shell->hudShown);
}

// A take that started while the model loaded from disk, whose load then
// failed: said as the missing model, never as "No speech detected".
TEST(SpeechModelRoad, TakeWithoutAModelSaysSo)
{
    ModelRoad r(QStringLiteral("small.en"));
    r.model->beginRecording();
    drainEvents();
    ASSERT_EQ(r.fakes.recorder->starts, 1); // loading from disk: not refused
    r.fakes.clock += 2;
    r.model->setStopReason(QStringLiteral("toggle"));
    r.model->endAndProcess();
    drainEvents();
    EXPECT_EQ(r.model->status(), QString::fromUtf8("Transcribing\u2026"));

    r.engine(QStringLiteral("small.en"))->finish(false);
    drainEvents();
    EXPECT_EQ(r.model->status(), noSmall);
    EXPECT_TRUE(r.fakes.insertion->pasted.isEmpty());
    r.wait(1.7);
    EXPECT_EQ(r.model->status(), noSmall);
}

// No model could load; then one is copied into the models folder while the
// app runs: it is tried at once, without a restart or a Retry.
TEST(SpeechModelRoad, ModelCopiedInIsNoticed)
{
    ModelRoad r;
    r.standBy()->finish(false);
    r.parakeet()->finish(false);
    drainEvents();
    ASSERT_TRUE(r.model->modelLoadFailed());
    const int loads = r.standBy()->loads;

    r.standBy()->later = true;
    ASSERT_TRUE(DataFolder::ensure());
    ASSERT_TRUE(QDir().mkpath(DataFolder::file(QStringLiteral("models"))));
    ASSERT_TRUE(writeDataFile(QStringLiteral("models/ggml-base.en.bin"), "a model"));
    QElapsedTimer waited;
    waited.start();
    while (!r.model->modelReady() && waited.elapsed() < 10'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(r.model->modelReady());
    EXPECT_EQ(r.standBy()->loads, loads + 1);
    EXPECT_EQ(r.model->status(), "Ready");
    EXPECT_EQ(r.model->activeModel(), "base.en");
}

namespace {

// A recorder whose take is the given audio.
struct AudioRecorder : FakeRecorder {
    std::vector<float> audio;
    std::vector<float> snapshot(qint64 from, std::optional<qint64> count) const override
    {
        const qint64 end = count ? std::min<qint64>(from + *count, qint64(audio.size())) : qint64(audio.size());
        if (from >= end)
            return {};
        return std::vector<float>(audio.begin() + from, audio.begin() + end);
    }
};

} // namespace

// A take longer than 25 s while an answer is being written (foreground work
// on the shared cores): the live preview's passes give way to it, and no
// 10 s chunk is fixed as heard before it really was. The final text is the
// frozen chunks and the tail, each as the generated model hears it alone.
TEST(SpeechModelRoad, LongTakeKeepsEveryWordWhileAnAnswerIsWritten)
{
    QTemporaryDir dir;
    ModelSource source = ModelSource::standard();
    source.hub = QUrl(QStringLiteral("http://127.0.0.1:9/")); // never asked: the model is on disk
    source.builtInDir = dir.filePath(QStringLiteral("builtin"));
    source.downloadDir = dir.filePath(QStringLiteral("models"));
    const ModelCatalog::Entry* entry = source.find(QStringLiteral("parakeet-v2"));
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(QDir().mkpath(source.downloadDir));
    ASSERT_TRUE(QFile::copy(SpeechTest::testModel("parakeet-tiny.bin"), source.downloadPath(*entry)));
    auto engine = std::make_shared<ParakeetTranscriber>(source);
    engine->setThreads(1);
    ASSERT_TRUE(QCoro::waitFor(engine->load()));

    constexpr qint64 chunk = 160'000;
    const std::vector<float> audio = SpeechTest::noise(36.0);
    const auto heard = [&](qint64 from, std::optional<qint64> count, bool aggressive) {
        const qint64 end = count ? from + *count : qint64(audio.size());
        return QCoro::waitFor(engine->transcribe(
            std::vector<float>(audio.begin() + from, audio.begin() + end), aggressive, QString()));
    };
    // Two chunks fixed (36 s less two is under 25 s), then the tail.
    const QString expected = heard(0, chunk, true) + u' ' + heard(chunk, chunk, true) + u' '
        + heard(2 * chunk, std::nullopt, false);
    ASSERT_GE(expected.split(u' ', Qt::SkipEmptyParts).size(), 6) << expected.toStdString();

    clearDataFolder();
    FakeSession fakes;
    auto recorder = std::make_unique<AudioRecorder>();
    recorder->audio = audio;
    recorder->samples = qint64(audio.size());
    recorder->clock = &fakes.clock;
    fakes.recorder = recorder.get();
    fakes.ownRecorder = std::move(recorder);
    DictationServices services = fakes.services();
    services.makeEngine = [engine](const QString&) { return engine; };
    DictationModel model(std::move(services));
    ASSERT_TRUE(SpeechTest::waitUntil([&] { return model.modelReady(); }));
    model.beginRecording();
    drainEvents();
    ASSERT_TRUE(model.isRecording());
    // One turn of the live preview: the clock reaches it, and it is done
    // once it waits for the next.
    const auto turn = [&] {
        const auto waits = fakes.sleeps.count(850);
        fakes.clock += 0.85;
        return SpeechTest::waitUntil([&] { return fakes.sleeps.count(850) > waits; }, 60'000);
    };

    // The answer takes the cores again and again, as a model writing does.
    std::atomic<bool> answering { true };
    std::thread answer([&] {
        while (answering) {
            if (auto lease = ComputeBudget::shared().acquire(ComputeBudget::Priority::Foreground))
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    bool turned = true;
    for (int i = 0; i < 4 && turned; ++i)
        turned = turn();
    answering = false;
    answer.join();
    ASSERT_TRUE(turned);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(turn());

    model.setStopReason(QStringLiteral("toggle"));
    model.endAndProcess();
    ASSERT_TRUE(SpeechTest::waitUntil([&] { return !model.busy(); }, 60'000));
    EXPECT_EQ(model.lastRaw().toStdString(), expected.toStdString());
}
