#include "speech/SpeechModelChooser.h"

#include "speech/ParakeetTranscriber.h"
#include "speech/Transcriber.h"

#include "SpeechTestSupport.h"
#include "fakes/GatedSpeechEngine.h"
#include "fakes/TimerWait.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <thread>

using SpeechTest::waitUntil;

namespace {

struct SpeechModelChooserTest : ::testing::Test {
    QString configured = QStringLiteral("parakeet-v2");
    bool idle = true;
    QString status = QStringLiteral("Ready");
    QStringList stored;
    GatedEngines engines;
    QList<std::shared_ptr<GatedSpeechEngine>>& made = engines.made;
    QList<int> sleeps;  // the idle polls asked for
    QTimer tick;        // ends every running idle poll
    std::unique_ptr<SpeechModelChooser> chooser;

    void SetUp() override
    {
        tick.setSingleShot(true);
        SpeechModelChooser::Session session {
            [this] { return configured; },
            [this] { return idle; },
            [this] { return status; },
            [this](const QString& s) { status = s; },
            [this](const QString& name) {
                stored.append(name);
                configured = name;
            },
            [this](int ms) -> QCoro::Task<> {
                sleeps.append(ms);
                auto ticked = nextTimeout(&tick); // named: GCC 12 and co_await temporaries
                co_await ticked;
            },
        };
        chooser = std::make_unique<SpeechModelChooser>(engines.factory(), session);
        chooser->setRetryDelays(3'600'000, 3'600'000); // retries only when a test asks
    }

    void TearDown() override
    {
        engines.endAll();
        chooser.reset();
        tick.start(0);
        QCoreApplication::processEvents();
    }

    QString current() const { return static_cast<GatedSpeechEngine*>(chooser->engine().get())->name; }
    std::shared_ptr<GatedSpeechEngine> lastNamed(const QString& name) const { return engines.named(name); }
};

} // namespace

TEST_F(SpeechModelChooserTest, StandardEnginesByName)
{
    const auto make = SpeechModelChooser::standard();
    EXPECT_TRUE(dynamic_cast<ParakeetTranscriber*>(make(QStringLiteral("parakeet-v2")).get()));
    for (const char* name : { "base.en", "large-v3", "Parakeet-v2" })
        EXPECT_TRUE(dynamic_cast<Transcriber*>(make(QString::fromLatin1(name)).get())) << name;
}

TEST_F(SpeechModelChooserTest, WhisperModelLoadsWithDownloadProgress)
{
    configured = QStringLiteral("small.en");
    chooser->start();
    EXPECT_EQ(current(), QStringLiteral("small.en"));
    EXPECT_EQ(status, SpeechModelChooser::loadingText);
    EXPECT_FALSE(chooser->modelReady());
    EXPECT_FALSE(chooser->parakeetLoading());
    auto e = lastNamed(QStringLiteral("small.en"));
    ASSERT_TRUE(e->progress);

    // Reports may come from any thread.
    std::thread([&] { e->progress(0.42); }).join();
    ASSERT_TRUE(waitUntil([&] { return chooser->modelDownloadProgress().has_value(); }));
    EXPECT_DOUBLE_EQ(*chooser->modelDownloadProgress(), 0.42);
    EXPECT_EQ(chooser->downloadingModel(), QStringLiteral("small.en"));
    e->progress(1.0);
    EXPECT_FALSE(chooser->modelDownloadProgress().has_value());

    e->progress(0.5);
    e->finish(true);
    ASSERT_TRUE(waitUntil([&] { return chooser->modelReady(); }));
    EXPECT_FALSE(chooser->modelDownloadProgress().has_value()); // the load's end clears it
    e->progress(0.7); // a late report of an ended load
    EXPECT_FALSE(chooser->modelDownloadProgress().has_value());
    EXPECT_FALSE(chooser->modelLoadFailed());
    EXPECT_EQ(status, SpeechModelChooser::readyText);
}

TEST_F(SpeechModelChooserTest, FailedWhisperLoadAndAStatusChangedMeanwhile)
{
    for (bool flashed : { false, true }) {
        SCOPED_TRACE(flashed);
        configured = QStringLiteral("large-v3");
        chooser->start();
        if (flashed)
            status = QStringLiteral("No speech detected");
        lastNamed(QStringLiteral("large-v3"))->finish(false);
        ASSERT_TRUE(waitUntil([&] { return chooser->modelLoadFailed(); }));
        EXPECT_FALSE(chooser->modelReady());
        EXPECT_EQ(status, flashed ? QStringLiteral("No speech detected") : SpeechModelChooser::failedText);
        EXPECT_EQ(current(), QStringLiteral("large-v3"));
    }
}

// A failed load is tried again quietly after a growing wait (no "Loading
// model…" between tries), and at once when the model files change; the
// retry that loads clears the failure.
TEST_F(SpeechModelChooserTest, FailedLoadIsRetriedAfterAGrowingWait)
{
    configured = QStringLiteral("small.en");
    chooser->setRetryDelays(200, 800);
    chooser->start();
    auto e = lastNamed(QStringLiteral("small.en"));
    e->finish(false);
    for (const auto& [loads, wait] : { std::pair {1, 200}, {2, 400}, {3, 800}, {4, 800} }) {
        ASSERT_TRUE(waitUntil([&, loads = loads] { return e->loads == loads && chooser->retryWaitMs(); }));
        EXPECT_EQ(chooser->retryWaitMs(), wait) << loads;
        EXPECT_TRUE(chooser->modelLoadFailed());
        EXPECT_EQ(status, SpeechModelChooser::failedText);
    }

    chooser->setRetryDelays(3'600'000, 3'600'000);
    chooser->start();
    auto again = lastNamed(QStringLiteral("small.en"));
    again->finish(false);
    ASSERT_TRUE(waitUntil([&] { return chooser->retryWaitMs() == 3'600'000; }));
    again->later = true;
    chooser->modelFilesChanged();
    ASSERT_TRUE(waitUntil([&] { return chooser->modelReady(); }));
    EXPECT_FALSE(chooser->modelLoadFailed());
    EXPECT_EQ(status, SpeechModelChooser::readyText);
    EXPECT_EQ(again->loads, 2); // the same engine, loaded again
    EXPECT_FALSE(chooser->retryWaitMs());
}

TEST_F(SpeechModelChooserTest, StandByServesWhileParakeetLoadsAndSwapsOnlyWhenIdle)
{
    chooser->start();
    EXPECT_EQ(current(), QStringLiteral("base.en"));
    EXPECT_EQ(chooser->activeModel(), QStringLiteral("base.en"));
    EXPECT_TRUE(chooser->parakeetLoading());
    auto standBy = lastNamed(QStringLiteral("base.en"));
    auto parakeet = lastNamed(QStringLiteral("parakeet-v2"));

    standBy->finish(true);
    ASSERT_TRUE(waitUntil([&] { return chooser->modelReady(); }));
    EXPECT_EQ(status, SpeechModelChooser::readyText);
    EXPECT_TRUE(chooser->parakeetLoading());

    // Parakeet's download shows while the stand-by serves.
    ASSERT_TRUE(parakeet->progress);
    parakeet->progress(0.25);
    EXPECT_EQ(chooser->modelDownloadProgress(), 0.25);
    EXPECT_EQ(chooser->downloadingModel(), QStringLiteral("parakeet-v2"));

    idle = false; // a dictation runs
    parakeet->finish(true);
    ASSERT_TRUE(waitUntil([&] { return !sleeps.isEmpty(); }));
    EXPECT_EQ(sleeps.first(), 300);
    tick.start(0);
    ASSERT_TRUE(waitUntil([&] { return sleeps.size() >= 2; })); // still running: another poll
    EXPECT_EQ(current(), QStringLiteral("base.en"));
    EXPECT_TRUE(chooser->parakeetLoading());
    EXPECT_FALSE(chooser->modelDownloadProgress().has_value());

    idle = true;
    tick.start(0);
    ASSERT_TRUE(waitUntil([&] { return current() == QStringLiteral("parakeet-v2"); }));
    EXPECT_EQ(chooser->activeModel(), QStringLiteral("parakeet-v2"));
    EXPECT_TRUE(chooser->modelReady());
    EXPECT_FALSE(chooser->parakeetLoading());
    EXPECT_FALSE(chooser->chosenModelFailed());
    EXPECT_TRUE(chooser->pendingModel().isEmpty());
    EXPECT_EQ(made.size(), 3); // the engine start() made, the stand-by, the Parakeet engine
}

TEST_F(SpeechModelChooserTest, FailedParakeetLeavesTheStandByAndIsRetried)
{
    chooser->start();
    lastNamed(QStringLiteral("base.en"))->finish(true);
    auto parakeet = lastNamed(QStringLiteral("parakeet-v2"));
    EXPECT_EQ(chooser->pendingModel(), QStringLiteral("parakeet-v2"));
    parakeet->finish(false);
    ASSERT_TRUE(waitUntil([&] { return !chooser->parakeetLoading(); }));
    EXPECT_EQ(current(), QStringLiteral("base.en"));
    EXPECT_TRUE(chooser->modelReady());
    EXPECT_FALSE(chooser->modelLoadFailed());
    EXPECT_TRUE(chooser->chosenModelFailed());
    EXPECT_TRUE(chooser->pendingModel().isEmpty());
    EXPECT_EQ(chooser->loadProblem(), ModelProblem::connection);
    EXPECT_EQ(chooser->problemModel(), QStringLiteral("parakeet-v2"));

    // Its file arrives: tried again at once, swapped in.
    parakeet->later = true;
    chooser->modelFilesChanged();
    ASSERT_TRUE(waitUntil([&] { return current() == QStringLiteral("parakeet-v2"); }));
    EXPECT_FALSE(chooser->chosenModelFailed());
    EXPECT_EQ(chooser->loadProblem(), ModelProblem::none);
    EXPECT_EQ(status, SpeechModelChooser::readyText);
}

// Choosing another model while Parakeet loads wins over the late result,
// and so does choosing Parakeet again: only the newest choice publishes.
TEST_F(SpeechModelChooserTest, LaterChoicesWinOverALateParakeet)
{
    chooser->start();
    auto first = lastNamed(QStringLiteral("parakeet-v2"));
    EXPECT_TRUE(chooser->setWhisperModel(QStringLiteral("small.en")));
    EXPECT_EQ(stored, QStringList { QStringLiteral("small.en") });
    EXPECT_EQ(current(), QStringLiteral("small.en"));

    made.first()->finish(true);
    lastNamed(QStringLiteral("base.en"))->finish(true); // the old stand-by: no longer current
    first->finish(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(current(), QStringLiteral("small.en"));
    EXPECT_FALSE(chooser->modelReady());
    EXPECT_EQ(status, SpeechModelChooser::loadingText);

    EXPECT_TRUE(chooser->setWhisperModel(QStringLiteral("parakeet-v2")));
    auto second = lastNamed(QStringLiteral("parakeet-v2"));
    ASSERT_NE(second, first);
    lastNamed(QStringLiteral("small.en"))->finish(true); // no longer current either
    lastNamed(QStringLiteral("base.en"))->finish(true);
    ASSERT_TRUE(waitUntil([&] { return chooser->modelReady(); }));
    EXPECT_EQ(current(), QStringLiteral("base.en"));
    EXPECT_TRUE(chooser->parakeetLoading()); // the first Parakeet's end did not clear it
    second->finish(true);
    ASSERT_TRUE(waitUntil([&] { return current() == QStringLiteral("parakeet-v2"); }));
    EXPECT_EQ(chooser->engine(), second);
}

// A model chosen while another serves loads behind it: the working one stays
// current (and dictation keeps working) until the new one has loaded, and
// for good when it cannot; the failure says why. Choosing the serving model
// again drops what loads behind it.
TEST_F(SpeechModelChooserTest, TheWorkingModelStaysUntilTheChosenOneLoads)
{
    configured = QStringLiteral("base.en");
    chooser->start();
    const auto working = lastNamed(QStringLiteral("base.en"));
    working->finish(true);
    ASSERT_TRUE(waitUntil([&] { return chooser->modelReady(); }));

    ASSERT_TRUE(chooser->setWhisperModel(QStringLiteral("small.en")));
    EXPECT_EQ(stored, QStringList {QStringLiteral("small.en")});
    EXPECT_EQ(chooser->engine(), working);
    EXPECT_TRUE(chooser->modelReady());
    EXPECT_EQ(status, SpeechModelChooser::readyText);
    EXPECT_EQ(chooser->pendingModel(), QStringLiteral("small.en"));
    EXPECT_FALSE(chooser->parakeetLoading());
    auto chosen = lastNamed(QStringLiteral("small.en"));
    chosen->progress(0.3);
    EXPECT_EQ(chooser->modelDownloadProgress(), 0.3);
    EXPECT_EQ(chooser->downloadingModel(), QStringLiteral("small.en"));

    chosen->problem = ModelProblem::damagedFile;
    chosen->finish(false);
    ASSERT_TRUE(waitUntil([&] { return chooser->chosenModelFailed(); }));
    EXPECT_EQ(chooser->engine(), working);
    EXPECT_TRUE(chooser->modelReady());
    EXPECT_FALSE(chooser->modelLoadFailed());
    EXPECT_EQ(status, SpeechModelChooser::readyText);
    EXPECT_TRUE(chooser->pendingModel().isEmpty());
    EXPECT_FALSE(chooser->modelDownloadProgress().has_value());
    EXPECT_EQ(chooser->loadProblem(), ModelProblem::damagedFile);
    EXPECT_EQ(chooser->problemModel(), QStringLiteral("small.en"));
    EXPECT_EQ(configured, QStringLiteral("small.en")); // the choice stands, for Retry

    // Retried once it can load: swapped in, the failure gone.
    chosen->later = true;
    chooser->modelFilesChanged();
    ASSERT_TRUE(waitUntil([&] { return chooser->engine() == chosen; }));
    EXPECT_FALSE(chooser->chosenModelFailed());
    EXPECT_EQ(chooser->loadProblem(), ModelProblem::none);
    EXPECT_EQ(chooser->activeModel(), QStringLiteral("small.en"));

    // Another choice, then the serving one again: the late load is dropped.
    ASSERT_TRUE(chooser->setWhisperModel(QStringLiteral("large-v3")));
    ASSERT_TRUE(chooser->setWhisperModel(QStringLiteral("small.en")));
    EXPECT_TRUE(chooser->pendingModel().isEmpty());
    lastNamed(QStringLiteral("large-v3"))->finish(true);
    tick.start(0);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(chooser->engine(), chosen);
}

TEST_F(SpeechModelChooserTest, ModelChangeDuringASessionIsIgnored)
{
    configured = QStringLiteral("base.en");
    chooser->start();
    const auto before = chooser->engine();
    idle = false;
    EXPECT_FALSE(chooser->setWhisperModel(QStringLiteral("large-v3")));
    EXPECT_TRUE(stored.isEmpty());
    EXPECT_EQ(configured, QStringLiteral("base.en"));
    EXPECT_EQ(chooser->engine(), before);
}
