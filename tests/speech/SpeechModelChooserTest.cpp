#include "speech/SpeechModelChooser.h"

#include "SpeechTestSupport.h"

#include <QCoroFuture>
#include <QFuture>
#include <QPromise>

#include <gtest/gtest.h>

using SpeechTest::waitUntil;

namespace {

// An engine whose load ends when the test says so.
class FakeEngine : public SpeechEngine {
public:
    explicit FakeEngine(QString name)
        : name(std::move(name))
    {
        gate.start();
    }

    QCoro::Task<bool> load(Progress onDownloadProgress) override
    {
        ++loads;
        progress = std::move(onDownloadProgress);
        co_return co_await gate.future();
    }
    QCoro::Task<QString> transcribe(QString, QString) override { co_return name; }
    QCoro::Task<QString> transcribe(std::vector<float>, bool, QString) override { co_return name; }

    void finish(bool ok)
    {
        gate.addResult(ok);
        gate.finish();
    }

    QString name;
    int loads = 0;
    Progress progress;
    QPromise<bool> gate;
};

struct SpeechModelChooserTest : ::testing::Test {
    QString configured = QStringLiteral("parakeet-v2");
    bool idle = true;
    QString status = QStringLiteral("Ready");
    QStringList stored;
    QList<std::shared_ptr<FakeEngine>> made;
    std::unique_ptr<SpeechModelChooser> chooser;

    void SetUp() override
    {
        auto factory = [this](const QString& name) {
            auto e = std::make_shared<FakeEngine>(name);
            made.append(e);
            return e;
        };
        SpeechModelChooser::Session session {
            [this] { return configured; },
            [this] { return idle; },
            [this] { return status; },
            [this](const QString& s) { status = s; },
            [this](const QString& name) {
                stored.append(name);
                configured = name;
            },
        };
        chooser = std::make_unique<SpeechModelChooser>(factory, [factory](const QString&) {
            return factory(QStringLiteral("parakeet"));
        }, session);
    }

    void TearDown() override
    {
        for (const auto& e : made)
            if (!e->gate.future().isFinished())
                e->finish(false);
        waitUntil([] { return false; }, 50);
    }

    QString current() const { return static_cast<FakeEngine*>(chooser->engine().get())->name; }
    std::shared_ptr<FakeEngine> lastNamed(const QString& name) const
    {
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            if ((*it)->name == name)
                return *it;
        return nullptr;
    }
};

} // namespace

TEST_F(SpeechModelChooserTest, MakeEngineChoosesByName)
{
    for (const char* name : { "base.en", "small.en", "large-v3", "Parakeet-v2" })
        EXPECT_EQ(static_cast<FakeEngine*>(chooser->makeEngine(QString::fromLatin1(name)).get())->name,
                  QString::fromLatin1(name));
    EXPECT_EQ(static_cast<FakeEngine*>(chooser->makeEngine(QStringLiteral("parakeet-v2")).get())->name,
              QStringLiteral("parakeet"));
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

    e->progress(0.42);
    ASSERT_TRUE(waitUntil([&] { return chooser->modelDownloadProgress().has_value(); }));
    EXPECT_DOUBLE_EQ(*chooser->modelDownloadProgress(), 0.42);
    e->progress(1.0);
    ASSERT_TRUE(waitUntil([&] { return !chooser->modelDownloadProgress().has_value(); }));

    e->finish(true);
    ASSERT_TRUE(waitUntil([&] { return chooser->modelReady(); }));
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

TEST_F(SpeechModelChooserTest, StandByServesWhileParakeetLoadsAndSwapsOnlyWhenIdle)
{
    chooser->start();
    EXPECT_EQ(current(), QStringLiteral("base.en"));
    EXPECT_TRUE(chooser->parakeetLoading());
    auto standBy = lastNamed(QStringLiteral("base.en"));
    auto parakeet = lastNamed(QStringLiteral("parakeet"));
    EXPECT_FALSE(standBy->progress); // the built-in model loads without progress

    standBy->finish(true);
    ASSERT_TRUE(waitUntil([&] { return chooser->modelReady(); }));
    EXPECT_EQ(status, SpeechModelChooser::readyText);
    EXPECT_TRUE(chooser->parakeetLoading());

    idle = false; // a dictation runs
    parakeet->finish(true);
    EXPECT_FALSE(waitUntil([&] { return current() == QStringLiteral("parakeet"); }, 800));
    EXPECT_TRUE(chooser->parakeetLoading());

    idle = true;
    ASSERT_TRUE(waitUntil([&] { return current() == QStringLiteral("parakeet"); }));
    EXPECT_TRUE(chooser->modelReady());
    EXPECT_FALSE(chooser->parakeetLoading());
    EXPECT_EQ(made.size(), 3); // the engine start() made, the stand-by, the Parakeet engine
}

TEST_F(SpeechModelChooserTest, FailedParakeetLeavesTheStandBy)
{
    chooser->start();
    lastNamed(QStringLiteral("base.en"))->finish(true);
    lastNamed(QStringLiteral("parakeet"))->finish(false);
    ASSERT_TRUE(waitUntil([&] { return !chooser->parakeetLoading(); }));
    EXPECT_EQ(current(), QStringLiteral("base.en"));
    EXPECT_TRUE(chooser->modelReady());
    EXPECT_FALSE(chooser->modelLoadFailed());
}

TEST_F(SpeechModelChooserTest, LateParakeetDoesNotReplaceANewerChoice)
{
    chooser->start();
    auto parakeet = lastNamed(QStringLiteral("parakeet"));
    EXPECT_TRUE(chooser->setWhisperModel(QStringLiteral("small.en")));
    EXPECT_EQ(stored, QStringList { QStringLiteral("small.en") });
    EXPECT_EQ(current(), QStringLiteral("small.en"));

    lastNamed(QStringLiteral("base.en"))->finish(true); // the old stand-by: no longer current
    parakeet->finish(true);
    ASSERT_TRUE(waitUntil([&] { return !chooser->parakeetLoading(); }));
    EXPECT_EQ(current(), QStringLiteral("small.en"));
    EXPECT_FALSE(chooser->modelReady());
    EXPECT_EQ(status, SpeechModelChooser::loadingText);

    lastNamed(QStringLiteral("small.en"))->finish(true);
    ASSERT_TRUE(waitUntil([&] { return chooser->modelReady(); }));
    EXPECT_EQ(current(), QStringLiteral("small.en"));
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
