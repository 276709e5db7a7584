// One dictation from the stop to the inserted text, over fakes and a test clock.
#include "storage/Config.h"
#include "storage/DataFolder.h"
#include "app/DictationModel.h"
#include "assistant/WindowedAssistant.h"
#include "storage/DictationJournal.h"
#include "storage/History.h"
#include "text/RestartRepair.h"
#include "vocabulary/TrainingLog.h"

#include "SessionFakes.h"
#include "fakes/FakeLanguageModel.h"
#include "fakes/SmallDisk.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString ellipsis = QString::fromUtf8("\u2026");

mode_t modeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

struct Road {
    FakeSession fakes;
    std::unique_ptr<DictationModel> model;

    explicit Road(const QJsonObject& settings = {})
    {
        clearDataFolder();
        for (auto it = settings.begin(); it != settings.end(); ++it)
            Config::set(it.key(), it.value());
        model = std::make_unique<DictationModel>(fakes.services());
        drainEvents();
    }
    void start()
    {
        model->beginRecording();
        drainEvents();
    }
    void stop(const QString& reason = QStringLiteral("toggle"))
    {
        model->setStopReason(reason);
        model->endAndProcess();
        drainEvents();
    }
    // Moves the test clock and lets the waits that are due run.
    void wait(double seconds)
    {
        fakes.clock += seconds;
        drainEvents();
        drainEvents();
    }
    void escape()
    {
        fakes.hotKeys->press(2);
        drainEvents();
    }
    void pressKey()
    {
        fakes.hotKeys->press(1);
        drainEvents();
    }
    void releaseKey()
    {
        fakes.hotKeys->release(1);
        drainEvents();
    }
    // The dictation key held for `seconds` while the speaker talks.
    void holdKey(double seconds)
    {
        pressKey();
        wait(seconds);
        releaseKey();
    }
};

} // namespace

TEST(DictationModel, TranscriptionChoice)
{
    struct Case {
        const char* name;
        qint64 speechFrames;
        qint64 samples;      // in the stream at the stop
        bool truncated;
        bool froze;          // the preview fixed one chunk first
        const char* raw;
        int fileCalls;
        int sampleCalls;
        qint64 sampleSize;   // samples handed to the final transcription
    };
    const Case cases[] = {
        {"no speech", 0, 32000, false, false, "", 0, 0, 0},
        {"truncated stream", 16000, 32000, true, false, "hello world", 1, 0, 0},
        {"short recording", 16000, 7999, false, false, "hello world", 1, 0, 0},
        {"at the short limit", 16000, 8000, false, false, "hello world", 0, 1, 8000},
        {"frozen with a short tail", 16000, 160799, false, true, "hello", 0, 0, 0},
        {"frozen plus tail", 16000, 160800, false, true, "hello hello world", 0, 1, 800},
    };
    for (const Case& c : cases) {
        Road r;
        r.fakes.recorder->speechHeard = {c.speechFrames, 16000};
        r.fakes.recorder->truncated = c.truncated;
        r.fakes.recorder->samples = c.froze ? 480000 : c.samples;
        r.start();
        if (c.froze) {
            r.wait(0.85); // one preview pass fixes the first 160 000 samples
            EXPECT_EQ(r.fakes.engine->previewCalls, 2) << c.name;
            EXPECT_EQ(r.model->partial().toStdString(), "hello hello") << c.name;
            r.fakes.recorder->samples = c.samples;
        }
        r.stop();
        EXPECT_EQ(r.model->lastRaw(), c.raw) << c.name;
        EXPECT_EQ(r.fakes.engine->fileCalls, c.fileCalls) << c.name;
        EXPECT_EQ(r.fakes.engine->sampleCalls, c.sampleCalls) << c.name;
        if (c.sampleCalls) {
            EXPECT_EQ(r.fakes.engine->sampleSizes.value(0), c.sampleSize) << c.name;
        }
        if (!*c.raw) {
            EXPECT_EQ(r.model->status(), "No speech detected") << c.name;
        }
        EXPECT_FALSE(QFile::exists(r.fakes.recorder->lastFile)) << c.name;
    }
}

// A long recording's preview fixes 10-s chunks; one heard as nothing is
// fixed as silence only when it is quiet, else it is tried again with the
// next chunk, and what is fixed then is left out of the final
// transcription.
TEST(DictationModel, LivePreviewFreezesOnlySilentChunksHeardAsNothing)
{
    struct Case {
        const char* name;
        float level;
        QStringList chunkTexts; // what each chunk pass hears
        qint64 finalSize;
        const char* partial; // after two passes
    };
    const Case cases[] = {
        {"quiet chunks", 0.0f, {"", ""}, 280000, "hello"},
        {"speech heard with the next chunk", 0.1f, {"", "again"}, 280000, "again hello"},
        {"speech heard as nothing twice", 0.1f, {"", ""}, 600000, "hello"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Road r;
        r.fakes.recorder->level = c.level;
        r.fakes.recorder->samples = 600000;
        r.fakes.engine->chunkTexts = c.chunkTexts;
        r.start();
        r.wait(0.85);
        r.wait(0.85);
        EXPECT_EQ(r.fakes.engine->previewCalls, 4); // a chunk and the tail, twice
        EXPECT_EQ(r.model->partial().toStdString(), c.partial);
        r.stop();
        ASSERT_EQ(r.fakes.engine->sampleSizes.size(), 1);
        EXPECT_EQ(r.fakes.engine->sampleSizes[0], c.finalSize);
    }
}

TEST(DictationModel, LivePreviewThresholds)
{
    for (const qint64 pending : {11999, 12000}) {
        Road r;
        r.fakes.recorder->samples = pending;
        r.start();
        r.wait(0.5);
        EXPECT_EQ(r.fakes.engine->previewCalls, 0); // not before 850 ms
        r.wait(0.35);
        EXPECT_EQ(r.fakes.engine->previewCalls, pending >= 12000 ? 1 : 0) << pending;
        EXPECT_EQ(r.model->partial(), pending >= 12000 ? "hello" : "") << pending;
    }
}

// Each preview's text is handed to the model to evaluate the cleanup it
// would get, in the style and tone the stop would choose.
TEST(DictationModel, LivePreviewPrefillsTheCleanup)
{
    struct Case {
        const char* name;
        QJsonObject settings;
        int prefills;
        const char* mode;
    };
    const Case cases[] = {
        {"the chosen style", {{"cleanupMode", "plain-transcript"}, {"perAppStyles", false}}, 2, "plain-transcript"},
        {"the application's style", {{"cleanupMode", "raw"}, {"perAppStyles", true}}, 2, "polished-paragraph"},
        {"no cleanup", {{"cleanupMode", "raw"}, {"perAppStyles", false}}, 0, ""},
    };
    for (const Case& c : cases) {
        Road r(c.settings);
        r.fakes.desktop->front = RunningApp {7, "Chat", "org.example.chat", 1};
        r.fakes.llm->rules = {{"org.example.chat", "Chat", "chat"}};
        r.fakes.engine->previewText = QStringLiteral("so we we moved the the file server");
        r.start();
        r.wait(0.85);
        r.wait(0.85);
        ASSERT_EQ(r.fakes.llm->prefills.size(), c.prefills) << c.name;
        for (const auto& prefill : r.fakes.llm->prefills) {
            EXPECT_EQ(prefill.mode.toStdString(), c.mode) << c.name;
            EXPECT_EQ(prefill.text, RestartRepair::apply(r.fakes.engine->previewText)) << c.name;
            EXPECT_EQ(prefill.tone, AppTone::Neutral) << c.name;
        }
        r.stop();
        EXPECT_EQ(r.fakes.llm->prefills.size(), c.prefills) << c.name;   // none after the stop
    }
}

TEST(DictationModel, CuesAndQuieting)
{
    Road r;
    r.fakes.desktop->cueSeconds = 1.0; // a long cue: ducking waits 0.6 s
    r.start();
    EXPECT_EQ(r.fakes.desktop->cues, QStringList {"Tink"});
    r.wait(0.5);
    r.stop();
    EXPECT_EQ(r.fakes.desktop->cues, QStringList({"Tink", "Pop"}));
    r.wait(0.2); // the delayed duck of the finished recording does nothing
    EXPECT_TRUE(r.fakes.desktop->restored.isEmpty());

    Road q(QJsonObject {{"soundCues", false}});
    q.start();
    EXPECT_TRUE(q.fakes.desktop->cues.isEmpty());
    q.stop();
    EXPECT_EQ(q.fakes.desktop->restored, QList<float> {0.8f}); // ducked at once, put back at the stop
}

TEST(DictationModel, CancelAtEachStage)
{
    enum Stage { transcribing, polishing, translating };
    for (const Stage stage : {transcribing, polishing, translating}) {
        // Long dictations take the cleanup; short ones without cues skip it.
        Road r(QJsonObject {{"translateEnabled", stage == translating}});
        SessionGate& gate = stage == transcribing ? r.fakes.engine->gate : r.fakes.llm->gate;
        gate.closed = true;
        r.start();
        r.wait(stage == translating ? 1.0 : 6.0);
        r.stop();
        EXPECT_TRUE(r.model->busy()) << stage;
        r.escape();
        EXPECT_EQ(r.model->status(), "Cancelled") << stage;
        EXPECT_FALSE(r.model->busy()) << stage;
        EXPECT_EQ(r.model->session(), DictationModel::SessionKind::idle) << stage;
        gate.open();
        drainEvents();
        EXPECT_TRUE(r.fakes.insertion->pasted.isEmpty()) << stage;
        EXPECT_EQ(r.model->status(), "Cancelled") << stage;
        EXPECT_TRUE(History::load().isEmpty()) << stage;
        r.wait(1.6);
        EXPECT_EQ(r.model->status(), "Ready") << stage;
    }
}

// Once the text is being inserted the dictation completes: Escape is refused,
// and the session ends as the insertion's outcome says.
TEST(DictationModel, EscapeWhilePastingIsRefused)
{
    Road r;
    r.fakes.insertion->gate.closed = true;
    r.start();
    r.stop();
    ASSERT_EQ(r.fakes.insertion->pasted.size(), 1);
    r.escape();
    EXPECT_TRUE(r.model->busy());
    EXPECT_NE(r.model->status(), "Cancelled");
    r.fakes.insertion->gate.open();
    drainEvents();
    EXPECT_FALSE(r.model->busy());
    EXPECT_EQ(r.model->status(), "Ready");
    EXPECT_EQ(r.model->history().size(), 1);

    // A new recording right after still records.
    r.start();
    EXPECT_TRUE(r.model->isRecording());
    r.wait(2.0);
    EXPECT_TRUE(r.model->isRecording());
    EXPECT_EQ(r.model->session(), DictationModel::SessionKind::dictation);
}

// The dictation key pressed while the last dictation is still being
// processed records the next one at once; the last one lands first, the
// next one after it, and Escape meanwhile cancels only the new recording.
TEST(DictationModel, APressWhileProcessingRecordsTheNextDictation)
{
    for (const bool cancelNext : {false, true}) {
        Road r;
        r.fakes.insertion->gate.closed = true;
        r.holdKey(12.0);
        ASSERT_TRUE(r.model->busy());
        ASSERT_EQ(r.fakes.insertion->pasted, QStringList({"hello world"})); // still landing

        r.fakes.engine->text = QStringLiteral("second take");
        r.pressKey();
        EXPECT_TRUE(r.model->isRecording()) << cancelNext;
        EXPECT_FALSE(r.model->busy()) << cancelNext;
        EXPECT_EQ(r.model->status(), QString("Listening") + ellipsis) << cancelNext;
        EXPECT_EQ(r.fakes.recorder->starts, 2) << cancelNext;
        if (cancelNext) {
            r.escape();
            EXPECT_EQ(r.model->status(), "Cancelled");
        } else {
            r.wait(12.0);
            r.releaseKey();
            // Transcribed and cleaned, it waits for the last one to land.
            EXPECT_EQ(r.fakes.insertion->pasted, QStringList({"hello world"}));
        }
        r.fakes.insertion->gate.open();
        drainEvents();
        drainEvents();
        const QStringList landed = cancelNext ? QStringList {"hello world"} : QStringList {"hello world", "second take"};
        EXPECT_EQ(r.fakes.insertion->pasted, landed) << cancelNext;
        QStringList kept;
        for (const HistoryEntry& e : History::load())
            kept.prepend(e.text);
        EXPECT_EQ(kept, landed) << cancelNext;
        EXPECT_FALSE(r.model->busy()) << cancelNext;
        EXPECT_EQ(r.model->session(), DictationModel::SessionKind::idle) << cancelNext;
        r.wait(1.6);
        EXPECT_EQ(r.model->status(), "Ready") << cancelNext;
    }
}

// A dictation landing behind the next one's recording that could only be
// left on the clipboard is offered like any other: the recording keeps its
// status and pill, and once that take has ended (inserted, not inserted
// either, cancelled, or without a recording) the earlier text waits on the pill with its Copy
// button. One that did land is watched for the user's correction.
TEST(DictationModel, ADictationLandingBehindTheNextOneIsOfferedOrWatched)
{
    enum class Next { lands, fails, cancelled, noRecording };
    struct Case {
        const char* name;
        const char* firstLands; // its paste's outcome
        Next next;
        const char* offered; // once the next take ended
    };
    const Case cases[] = {
        {"next one lands", "clipboard-only", Next::lands, "hello world"},
        {"next one fails too", "clipboard-only", Next::fails, "hello world second take"},
        {"next one cancelled", "clipboard-only", Next::cancelled, "hello world"},
        {"next one left no recording", "clipboard-only", Next::noRecording, "hello world"},
        {"first one lands", "system-events", Next::lands, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Road r(QJsonObject {{"autoLearnEdits", true}, {"saveHistory", false}});
        if (!c.offered) // a paste left on the clipboard has no field to watch
            r.fakes.insertion->learn = InsertionServices::LearnContext {{}, "", "hello world", ""};
        r.fakes.insertion->gate.closed = true;
        r.holdKey(12.0);
        ASSERT_EQ(r.fakes.insertion->pasted, QStringList({"hello world"}));
        r.fakes.engine->text = QStringLiteral("second take");
        r.pressKey();
        ASSERT_TRUE(r.model->isRecording());
        const int shows = r.fakes.shell->hudShows;

        // The first one's paste ends while the second take records.
        r.fakes.insertion->how = c.firstLands;
        r.fakes.insertion->gate.open();
        drainEvents();
        EXPECT_TRUE(r.model->isRecording());
        EXPECT_EQ(r.model->status(), QString("Listening") + ellipsis);
        EXPECT_FALSE(r.model->pasteFallbackText());
        EXPECT_EQ(r.fakes.shell->hudShows, shows);
        EXPECT_EQ(r.fakes.insertion->watchersMade, c.offered ? 0 : 1);

        r.fakes.insertion->how = c.next == Next::fails ? "clipboard-only" : "system-events";
        if (c.next == Next::cancelled) {
            r.escape();
            EXPECT_EQ(r.model->status(), "Cancelled");
            EXPECT_FALSE(r.model->pasteFallbackText());
            r.wait(1.6);
        } else {
            r.fakes.recorder->makesFile = c.next != Next::noRecording;
            r.wait(12.0);
            r.releaseKey();
            drainEvents();
        }
        if (!c.offered) {
            EXPECT_FALSE(r.model->pasteFallbackText());
            EXPECT_EQ(r.model->status(), "Ready");
            continue;
        }
        EXPECT_EQ(r.model->pasteFallbackText(), QString::fromUtf8(c.offered));
        EXPECT_EQ(r.model->status(), QString::fromUtf8("Couldn't insert \u2014 copy it"));
        EXPECT_EQ(r.model->session(), DictationModel::SessionKind::idle);
        EXPECT_GT(r.fakes.shell->hudShows, shows);
        EXPECT_TRUE(r.model->copyPasteFallback());
        EXPECT_EQ(r.fakes.desktop->copied, QStringList {QString::fromUtf8(c.offered)});
        r.wait(1.0);
        EXPECT_FALSE(r.model->pasteFallbackText());
    }
}

// A press that cannot start anything while an Ask is being answered is
// heard and seen at once.
TEST(DictationModel, APressWhileAnAskIsAnsweredIsAnsweredAtOnce)
{
    for (const quint32 key : {1u, 3u, 4u}) {
        Road r;
        r.fakes.llm->gate.closed = true;
        r.fakes.hotKeys->press(3);
        drainEvents();
        r.fakes.hotKeys->press(3);
        drainEvents();
        ASSERT_TRUE(r.model->busy());
        r.fakes.desktop->cues.clear();
        r.fakes.hotKeys->press(key);
        drainEvents();
        EXPECT_EQ(r.model->status(), QString::fromUtf8("Still working on the last one \u2014 press again in a moment"))
            << key;
        EXPECT_EQ(r.fakes.desktop->cues, QStringList {"Busy"}) << key;
        EXPECT_EQ(r.fakes.recorder->starts, 1) << key;
        r.fakes.llm->gate.open();
        drainEvents();
        EXPECT_FALSE(r.model->busy()) << key;
    }
}

TEST(DictationModel, PasteOutcomesAndAutoSubmit)
{
    struct Case {
        const char* setting;
        quint64 held;
        const char* how;
        int returns;
    };
    const Case cases[] = {
        {"option", SessionDesktop::optionFlag, "system-events", 1},
        {"option", 0, "system-events", 0},
        {"option", SessionDesktop::optionFlag, "clipboard-only", 0},
        {"shift", SessionDesktop::shiftFlag, "system-events", 0}, // the dictation key itself uses shift
        {"off", SessionDesktop::optionFlag, "ax", 0},
    };
    for (const Case& c : cases) {
        Road r(QJsonObject {{"autoSubmitModifier", c.setting}});
        r.fakes.desktop->modifiers = c.held;
        r.fakes.insertion->how = c.how;
        r.start();
        r.stop();
        EXPECT_EQ(r.fakes.desktop->returns, 0) << c.setting << c.how; // not before 120 ms
        r.wait(0.12);
        EXPECT_EQ(r.fakes.desktop->returns, c.returns) << c.setting << c.how;
        if (QLatin1String(c.how) == QLatin1String("clipboard-only")) {
            EXPECT_EQ(r.model->pasteFallbackText(), "hello world");
            EXPECT_EQ(r.model->status(), QString::fromUtf8("Couldn't insert \u2014 copy it"));
            // A copy the clipboard did not take is not called copied, and
            // the offer stays.
            r.fakes.desktop->copyHolds = false;
            EXPECT_FALSE(r.model->copyPasteFallback());
            EXPECT_EQ(r.model->status(), QString::fromUtf8("Couldn't insert \u2014 copy it"));
            EXPECT_EQ(r.model->pasteFallbackText(), "hello world");
            r.fakes.desktop->copyHolds = true;
            EXPECT_TRUE(r.model->copyPasteFallback());
            EXPECT_EQ(r.model->status(), QString::fromUtf8("Copied \u2713"));
            r.wait(1.0);
            EXPECT_FALSE(r.model->pasteFallbackText());
            EXPECT_EQ(r.model->status(), "Ready");
        }
    }
}

// A target too busy to take the paste in time takes it later: the offer to
// copy the text goes away, and only while it still stands for that text.
TEST(DictationModel, LatePasteTakesTheCopyOfferAway)
{
    Road r;
    r.fakes.insertion->how = "clipboard-only";
    r.fakes.insertion->late = std::make_shared<LateLanding>();
    r.start();
    r.stop();
    EXPECT_EQ(r.model->pasteFallbackText(), "hello world");
    EXPECT_EQ(r.model->status(), QString::fromUtf8("Couldn't insert \u2014 copy it"));
    r.wait(1.0);
    r.fakes.insertion->late->land();
    EXPECT_FALSE(r.model->pasteFallbackText());
    EXPECT_EQ(r.model->status(), "Ready");

    // Copied and dismissed before the text arrived: nothing left to take away.
    Road copied;
    copied.fakes.insertion->how = "clipboard-only";
    copied.fakes.insertion->late = std::make_shared<LateLanding>();
    copied.start();
    copied.stop();
    copied.model->copyPasteFallback();
    copied.wait(1.0);
    copied.start(); // the next dictation is recording when the old paste lands
    copied.fakes.insertion->late->land();
    EXPECT_TRUE(copied.model->isRecording());
    EXPECT_EQ(copied.model->status(), QString::fromUtf8("Listening\u2026"));

    // Two failed pastes of the same words: the older one landing late says
    // nothing about the newer one, whose offer stays until its own lands.
    Road twice;
    twice.fakes.insertion->how = "clipboard-only";
    const auto older = std::make_shared<LateLanding>();
    twice.fakes.insertion->late = older;
    twice.start();
    twice.stop();
    const auto newer = std::make_shared<LateLanding>();
    twice.fakes.insertion->late = newer;
    twice.start();
    twice.stop();
    ASSERT_EQ(twice.model->pasteFallbackText(), "hello world");
    older->land();
    EXPECT_EQ(twice.model->pasteFallbackText(), "hello world");
    EXPECT_EQ(twice.model->status(), QString::fromUtf8("Couldn't insert \u2014 copy it"));
    newer->land();
    EXPECT_FALSE(twice.model->pasteFallbackText());
    EXPECT_EQ(twice.model->status(), "Ready");
}

TEST(DictationModel, TrainingLogRecordAndStyle)
{
    Road r(QJsonObject {{"logTraining", true}, {"saveHistory", false}, {"cleanupMode", "email"}, {"perAppStyles", true}});
    r.fakes.desktop->front = RunningApp {7, "Chat", "org.example.chat", 1};
    r.fakes.llm->rules = {{"org.example.chat", "Chat", "chat"}};
    r.fakes.engine->text = "I think we, we should go";
    r.start();
    r.fakes.clock += 4.9997; // shorter than the 5 s limit, no sign it needs the model
    r.stop("key-release");
    ASSERT_EQ(r.fakes.vocabulary->log.size(), 1);
    const QJsonObject record = r.fakes.vocabulary->log.first();
    EXPECT_EQ(record["cleanupMode"].toString(), "chat");
    EXPECT_EQ(record["cleanup"].toString(), "skipped: short (4999ms < 5000ms, no evidence)");
    EXPECT_EQ(record["stop"].toString(), "key-release");
    EXPECT_EQ(record["speakMs"].toInteger(), 5000);
    EXPECT_EQ(record["raw"].toString(), "I think we, we should go");
    EXPECT_NE(record["repaired"].toString(), record["raw"].toString());
    EXPECT_FALSE(record.contains("guarded"));
    EXPECT_TRUE(r.fakes.llm->cleanupInputs.isEmpty());
    EXPECT_EQ(r.fakes.insertion->targets.value(0), r.fakes.desktop->front);
    EXPECT_TRUE(r.model->history().isEmpty()); // history off: not reloaded
    EXPECT_TRUE(History::load().isEmpty());

    // Translation forced by the translate key applies once; its failure keeps the text.
    Road t;
    t.fakes.llm->translation = QStringLiteral("hola mundo");
    t.model->setStopReason("toggle");
    t.fakes.hotKeys->press(4);
    drainEvents();
    t.fakes.hotKeys->press(4);
    drainEvents();
    EXPECT_EQ(t.fakes.insertion->pasted.value(0), "hola mundo");
    t.start();
    t.stop();
    EXPECT_EQ(t.fakes.llm->translations, 1);
}

TEST(DictationModel, CleanupPathRecordsItsVerdict)
{
    Road r(QJsonObject {{"logTraining", true}, {"spokenPunctuation", true}, {"cleanupMode", "plain-transcript"}});
    r.fakes.llm->needs = true;
    r.fakes.llm->cleaned = LanguageModelServices::CleanupOutcome {"kept comma words", true, "guard: length", "bad"};
    QStringList statuses;
    QObject::connect(r.model.get(), &DictationModel::statusChanged, [&] { statuses.append(r.model->status()); });
    r.start();
    r.fakes.clock += 1.0;
    r.stop();
    EXPECT_TRUE(statuses.contains("Polishing" + ellipsis));
    EXPECT_EQ(r.fakes.insertion->pasted.value(0), "kept, words"); // spoken punctuation after a plain cleanup
    const QJsonObject record = r.fakes.vocabulary->log.value(0);
    EXPECT_TRUE(record["guarded"].toBool());
    EXPECT_EQ(record["cleanup"].toString(), "guard: length");
    EXPECT_EQ(record["rejected"].toString(), "bad");
    EXPECT_FALSE(record.contains("repaired"));
}

TEST(DictationModel, LearnPrompts)
{
    using Verdict = VocabularyServices::LearnVerdict;
    for (const Verdict verdict : {Verdict::learn, Verdict::ask, Verdict::ignore}) {
        Road r;
        r.fakes.insertion->learn = InsertionServices::LearnContext {{}, "", "hello world", ""};
        r.fakes.vocabulary->span = VocabularyServices::Correction {"Vocelle", "vocal"};
        r.fakes.vocabulary->verdict = verdict;
        r.start();
        r.stop();
        ASSERT_TRUE(r.fakes.insertion->watcher) << int(verdict);
        EXPECT_EQ(r.fakes.insertion->watcher->seconds, 25);
        r.fakes.insertion->watcher->onCorrection("hello vocal", "hello Vocelle");
        drainEvents();
        if (verdict == Verdict::ignore) {
            EXPECT_FALSE(r.model->learnPrompt());
            EXPECT_TRUE(r.fakes.vocabulary->log.isEmpty());
            continue;
        }
        ASSERT_TRUE(r.model->learnPrompt()) << int(verdict);
        EXPECT_EQ(r.model->learnPrompt()->confirmed, verdict == Verdict::learn);
        ASSERT_EQ(r.fakes.vocabulary->log.size(), 1); // logged even with the training log off
        EXPECT_EQ(r.fakes.vocabulary->log.first()["event"].toString(), "correction");
        EXPECT_EQ(r.fakes.vocabulary->log.first()["from"].toString(), "vocal");
        EXPECT_EQ(r.fakes.vocabulary->added, verdict == Verdict::learn ? QStringList {"Vocelle/auto"} : QStringList {});
        r.wait(8.9);
        EXPECT_TRUE(r.model->learnPrompt());
        r.wait(0.1);
        EXPECT_FALSE(r.model->learnPrompt()); // closed after 9 s
        EXPECT_EQ(r.fakes.vocabulary->added.size(), verdict == Verdict::learn ? 1 : 0);
    }

    // Confirming an offered word learns it; a new paste stops the old watch.
    Road r(QJsonObject {{"autoLearnEdits", true}});
    r.fakes.insertion->learn = InsertionServices::LearnContext {{}, "", "hello world", ""};
    r.fakes.vocabulary->span = VocabularyServices::Correction {"Vocelle", "vocal"};
    r.fakes.vocabulary->verdict = Verdict::ask;
    r.start();
    r.stop();
    r.fakes.insertion->watcher->onCorrection("a", "b");
    drainEvents();
    r.model->confirmLearn();
    EXPECT_EQ(r.fakes.vocabulary->added, QStringList {"Vocelle/auto"});
    EXPECT_FALSE(r.model->learnPrompt());
    r.start();
    r.stop();
    EXPECT_EQ(r.fakes.insertion->pasted.size(), 2);
    EXPECT_TRUE(r.fakes.insertion->watcherStopped);
    EXPECT_EQ(r.fakes.insertion->watchersMade, 2);
}

// Learning from edits switches the desktop's accessibility on (for every
// program) only where the user has not declined it in the first run; asking
// for it later counts.
TEST(DictationModel, LearningFromEditsRespectsADeclinedAccessibility)
{
    Road r(QJsonObject {{"autoLearnEdits", true}});
    r.model->setAccessibilitySkipped(true);
    r.start();
    r.stop();
    EXPECT_EQ(r.fakes.insertion->enhancedRequests, 0);
    r.wait(2.0);
    r.model->requestAccessibilityTrust();
    r.start();
    r.stop();
    EXPECT_EQ(r.fakes.insertion->enhancedRequests, 1);
}

// ---- quick commands --------------------------------------------------------

TEST(DictationModel, FlipTarget)
{
    const QStringList available {"polished-bullets", "email", "time-entry"};
    struct Case {
        const char* current;
        const char* previous;
        const char* target;
    };
    const Case cases[] = {
        {"polished-bullets", "", "time-entry"},
        {"time-entry", "", "polished-bullets"},
        {"email", "polished-bullets", "polished-bullets"},
        {"email", "custom:gone", "time-entry"},
        {"time-entry", "custom:gone", "polished-bullets"},
        {"email", "email", "time-entry"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DictationModel::flipTarget(c.current, c.previous, available), c.target) << c.current << c.previous;

    Road r(QJsonObject {{"cleanupMode", "email"}});
    r.model->flipStyle();
    EXPECT_EQ(r.model->config().cleanupMode, "time-entry");
    r.model->flipStyle();
    EXPECT_EQ(r.model->config().cleanupMode, "email"); // back where it started
}

TEST(DictationModel, PasteLastAndFlashedStatus)
{
    Road r;
    r.model->pasteLastDictation();
    EXPECT_EQ(r.model->status(), "Nothing to paste yet");
    r.wait(1.6);
    EXPECT_EQ(r.model->status(), "Ready");

    r.start();
    r.stop();
    r.fakes.desktop->front = RunningApp {QCoreApplication::applicationPid(), "Vocelle", "vocelle", 1};
    r.model->pasteLastDictation();
    drainEvents();
    EXPECT_EQ(r.fakes.insertion->pasted, QStringList({"hello world", "hello world"}));
    EXPECT_FALSE(r.fakes.insertion->targets.value(1)); // this application is no target
    EXPECT_EQ(r.model->status(), "Pasted your last dictation");
    r.wait(1.0);
    r.model->copyLastDictation();
    EXPECT_EQ(r.fakes.desktop->copied, QStringList {"hello world"});
    EXPECT_EQ(r.model->history().size(), 1); // nothing added
}

// A paste-last whose paste fails once a new take has begun leaves that take
// alone: it still records, Escape still cancels it, and it ends as usual.
TEST(DictationModel, FailedPasteLastDuringANewTake)
{
    Road r;
    r.start();
    r.stop();
    r.wait(2.0);
    r.fakes.insertion->how = QStringLiteral("clipboard-only");
    r.fakes.insertion->gate.closed = true;
    r.model->pasteLastDictation();
    drainEvents();
    r.start();
    ASSERT_TRUE(r.model->isRecording());
    r.fakes.insertion->gate.open();
    drainEvents();
    EXPECT_TRUE(r.model->isRecording());
    EXPECT_EQ(r.model->session(), DictationModel::SessionKind::dictation);
    EXPECT_EQ(r.model->status(), QString::fromUtf8("Listening\u2026"));
    EXPECT_FALSE(r.model->pasteFallbackText());
    ASSERT_TRUE(r.fakes.hotKeys->byId(2));
    r.escape();
    EXPECT_EQ(r.model->status(), "Cancelled");
    EXPECT_EQ(r.fakes.recorder->stops, 2);
}

TEST(DictationModel, PasteLastGoesToTheLastOtherAppWhenVocelleIsInFront)
{
    Road r;
    r.start();
    r.stop();
    ASSERT_TRUE(r.fakes.desktop->onActivated);
    const qint64 ownPid = QCoreApplication::applicationPid();
    const RunningApp self {ownPid, "Vocelle", "vocelle", 1};
    // The test process's parent stands in for another running application.
    const RunningApp editor {qint64(getppid()), "Editor", "org.example.editor", 7};
    const RunningApp gone {0x3ffffff0, "Gone", "org.example.gone", 9};
    r.fakes.desktop->onActivated(editor);
    r.fakes.desktop->onActivated(self); // our own windows are not remembered
    r.fakes.desktop->front = self;
    r.model->pasteLastDictation();
    r.wait(1.0);
    ASSERT_EQ(r.fakes.insertion->targets.size(), 2);
    EXPECT_EQ(r.fakes.insertion->targets.value(1), editor);
    EXPECT_EQ(r.fakes.desktop->activated.value(0), editor);

    r.fakes.desktop->onActivated(gone); // quit before we looked it up
    r.wait(2.0);
    r.model->pasteLastDictation();
    r.wait(1.0);
    ASSERT_EQ(r.fakes.insertion->targets.size(), 3);
    EXPECT_FALSE(r.fakes.insertion->targets.value(2));
}

TEST(DictationModel, RecleanSaysWhatHappened)
{
    Road r(QJsonObject {{"cleanupMode", "polished-paragraph"}});
    r.fakes.engine->text = "we need three words here";
    r.start();
    r.stop();
    ASSERT_EQ(r.model->history().size(), 1);
    const QString dictated = r.model->history().first().text;

    // The stand-in model fails: the status must not claim a cleanup.
    r.fakes.llm->gate.closed = true;
    r.model->recleanLatest("email");
    EXPECT_TRUE(r.model->recleaning());
    EXPECT_EQ(r.model->status(), QString("Polishing") + ellipsis);
    r.model->recleanLatest("email"); // ignored while one runs
    r.fakes.llm->gate.open();
    drainEvents();
    EXPECT_FALSE(r.model->recleaning());
    EXPECT_EQ(r.fakes.llm->cleanupInputs.size(), 2); // the dictation's and one re-clean
    EXPECT_EQ(r.model->status(), QString::fromUtf8("Cleanup failed \u2014 copied without it"));
    ASSERT_EQ(r.fakes.desktop->copied.size(), 1);
    EXPECT_EQ(r.model->history().first().text, dictated);
    EXPECT_EQ(r.model->lastFinal(), dictated);

    r.fakes.llm->cleaned = LanguageModelServices::CleanupOutcome {"Polished words.", false, "", std::nullopt};
    r.model->recleanLatest("polished-paragraph");
    drainEvents();
    EXPECT_TRUE(r.model->status().startsWith(QString::fromUtf8("Copied \u2014 ")));
    EXPECT_EQ(r.model->history().first().text, "Polished words.");
    EXPECT_EQ(r.model->lastFinal(), "Polished words.");

    // A cleanup that fails, or that a guard turns back, copies the text
    // without it but keeps the cleaned text the dictation had.
    const LanguageModelServices::CleanupOutcome failures[] = {
        {"we need three words here", false, "model-failed: busy", std::nullopt},
        {"we need three words here", true, "guard: answered", QStringLiteral("An answer.")},
    };
    for (const auto& failure : failures) {
        r.fakes.llm->cleaned = failure;
        if (failure.guarded)
            r.model->recleanHistory(r.model->history().first(), "polished-paragraph");
        else
            r.model->recleanLatest("polished-paragraph");
        drainEvents();
        EXPECT_EQ(r.model->status(), QString::fromUtf8("Cleanup failed \u2014 copied without it"));
        EXPECT_EQ(r.fakes.desktop->copied.last(), "we need three words here");
        EXPECT_EQ(r.model->history().first().text, "Polished words.");
        EXPECT_EQ(r.model->lastFinal(), "Polished words.");
        History::flush();
        EXPECT_EQ(History::load().first().text, "Polished words.");
    }

    // Asked for while a dictation is being processed: taken at once, run
    // after that dictation, on the entry it was asked for.
    r.fakes.engine->text = "a second dictation here";
    r.fakes.llm->cleanedFor = {
        {"a second dictation here", {"Second dictation.", false, "", std::nullopt}},
        {"we need three words here", {"Polished again.", false, "", std::nullopt}},
    };
    r.fakes.engine->gate.closed = true;
    r.start();
    r.stop();
    ASSERT_TRUE(r.model->busy());
    const qsizetype asked = r.fakes.llm->cleanupInputs.size();
    r.model->recleanLatest("email");
    EXPECT_TRUE(r.model->recleaning()); // the buttons say so meanwhile
    EXPECT_EQ(r.model->status(), QString("Transcribing") + ellipsis);
    EXPECT_EQ(r.fakes.llm->cleanupInputs.size(), asked);
    r.fakes.engine->gate.open();
    drainEvents();
    drainEvents();
    EXPECT_EQ(r.fakes.llm->cleanupInputs.mid(asked),
        QStringList({"a second dictation here", "we need three words here"}));
    EXPECT_FALSE(r.model->recleaning());
    ASSERT_EQ(r.model->history().size(), 2);
    EXPECT_EQ(r.model->history().at(0).text, "Second dictation.");
    EXPECT_EQ(r.model->history().at(1).text, "Polished again.");
    EXPECT_EQ(r.model->lastFinal(), "Second dictation."); // the newer one stays the latest
    EXPECT_EQ(r.fakes.desktop->copied.last(), "Polished again.");
    EXPECT_TRUE(r.model->status().startsWith(QString::fromUtf8("Copied \u2014 ")));
}

// A re-clean says "copied" only when the clipboard took the text.
TEST(DictationModel, RecleanSaysCopiedOnlyWhenTheClipboardHoldsIt)
{
    struct Case {
        bool cleaned;
        bool copyHolds;
        const char* status;
    };
    const Case cases[] = {
        {true, true, "Copied \u2014 "},
        {true, false, "Re-cleaned \u2014 couldn't copy it"},
        {false, true, "Cleanup failed \u2014 copied without it"},
        {false, false, "Cleanup failed \u2014 couldn't copy it"},
    };
    for (const Case& c : cases) {
        Road r(QJsonObject {{"cleanupMode", "polished-paragraph"}});
        r.fakes.engine->text = "we need three words here";
        r.start();
        r.stop();
        r.fakes.llm->cleaned = c.cleaned ? LanguageModelServices::CleanupOutcome {"Polished words.", false, "", std::nullopt}
                                         : LanguageModelServices::CleanupOutcome {"we need three words here", false,
                                                                                  "model-failed: busy", std::nullopt};
        r.fakes.desktop->copyHolds = c.copyHolds;
        r.model->recleanLatest("polished-paragraph");
        drainEvents();
        EXPECT_TRUE(r.model->status().startsWith(QString::fromUtf8(c.status)))
            << c.cleaned << c.copyHolds << " " << r.model->status().toStdString();
        EXPECT_FALSE(r.model->recleaning());
    }
}

TEST(DictationModel, ManualUpdateCheckRunsOnce)
{
    Road r;
    r.fakes.shell->latest = "99.0";
    const int before = r.fakes.shell->feedChecks;
    r.fakes.shell->gate.closed = true;
    r.model->checkForUpdatesNow();
    r.model->checkForUpdatesNow();
    EXPECT_TRUE(r.model->updateChecking());
    r.fakes.shell->gate.open();
    drainEvents();
    EXPECT_EQ(r.model->updateVersion(), "99.0");
    EXPECT_EQ(r.fakes.shell->feedChecks, before + 1);
    EXPECT_FALSE(r.model->updateChecking());
}

// ---- dictating into the assistant windows ----------------------------------

// A restart waits for what the user started: a held take until its text
// has landed, a text offered to copy until its time is up, a dictation into
// Brainstorm until its words have come. A restart asked for while nothing
// is under way is not held.
TEST(DictationModel, RestartWaitsForTheTakeUnderWay)
{
    struct Case {
        const char* what;
        std::function<void(Road&)> begin;
        std::function<void(Road&)> finish;
    };
    const Case cases[] = {
        {"held take",
         [](Road& r) {
             r.fakes.engine->gate.closed = true;
             r.pressKey();
             r.wait(1.0);
             r.releaseKey(); // transcribing
         },
         [](Road& r) { r.fakes.engine->gate.open(); }},
        {"text offered to copy",
         [](Road& r) {
             r.fakes.insertion->how = QStringLiteral("clipboard-only");
             r.start();
             r.stop();
             ASSERT_TRUE(r.model->pasteFallbackText());
         },
         [](Road& r) { r.wait(4.0); }},
        {"brainstorm",
         [](Road& r) {
             r.fakes.assistant->brainstormButton();
             r.wait(1.0);
         },
         [](Road& r) { r.fakes.assistant->brainstormButton(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Road r;
        int ran = 0;
        EXPECT_FALSE(r.model->afterTakes([&] { ++ran; }));
        c.begin(r);
        ASSERT_TRUE(r.model->afterTakes([&] { ++ran; }));
        r.wait(2.0);
        EXPECT_EQ(ran, 0);
        c.finish(r);
        r.wait(0.2);
        r.wait(0.2);
        EXPECT_EQ(ran, 1);
        EXPECT_FALSE(r.model->takeUnderWay());
    }
}

TEST(DictationModel, BrainstormAndChatDictation)
{
    Road r;
    FakeAssistant& windows = *r.fakes.assistant;
    windows.setBrainstormText("Hello");
    windows.brainstormButton();
    EXPECT_EQ(r.model->session(), DictationModel::SessionKind::brainstorm);
    EXPECT_TRUE(windows.brainstormDictating());
    r.fakes.hotKeys->press(1); // the dictation key is ignored meanwhile
    windows.chatButton();      // and so is the other window
    drainEvents();
    EXPECT_EQ(r.model->session(), DictationModel::SessionKind::brainstorm);
    r.wait(0.85);
    EXPECT_EQ(windows.brainstormText(), "Hello hello"); // the live preview after the base
    windows.brainstormButton();
    EXPECT_FALSE(r.fakes.hotKeys->byId(2)); // Escape is gone at the stop
    drainEvents();
    EXPECT_EQ(windows.brainstormText(), "Hello hello world");
    EXPECT_EQ(r.model->session(), DictationModel::SessionKind::idle);
    EXPECT_TRUE(r.fakes.insertion->pasted.isEmpty());
    EXPECT_TRUE(History::load().isEmpty());

    // Escape puts the base back.
    windows.setBrainstormText("Hello");
    windows.brainstormButton();
    r.wait(0.85);
    r.escape();
    EXPECT_EQ(windows.brainstormText(), "Hello ");
    EXPECT_FALSE(windows.brainstormDictating());

    // The chat's message keeps what the user typed: the words go after it,
    // live and at the end; an empty result adds only the space before it.
    windows.setChatDraft("Note for Sam:");
    windows.chatButton();
    EXPECT_EQ(windows.chatDraft(), "Note for Sam:");
    r.wait(0.85);
    EXPECT_EQ(windows.chatDraft(), "Note for Sam: hello");
    windows.chatButton();
    drainEvents();
    EXPECT_EQ(windows.chatDraft(), "Note for Sam: hello world");
    r.fakes.engine->text.clear();
    const int calls = r.fakes.engine->sampleCalls;
    windows.chatButton();
    windows.chatButton();
    drainEvents();
    EXPECT_EQ(windows.chatDraft(), "Note for Sam: hello world ");
    EXPECT_EQ(r.fakes.engine->sampleCalls, calls + 1); // no speech shortcut here
}

// Nothing shows an open microphone once its window is closed: closing the
// window ends its dictation, and Home's record button (the tray's item too)
// stops whatever records. The words still come into the window.
TEST(DictationModel, ClosingTheWindowOrHomesStopEndsAWindowDictation)
{
    using Kind = DictationModel::SessionKind;
    struct Case {
        const char* name;
        Kind kind;
        bool byClosing; // else Home's button
        const char* written;
    };
    const Case cases[] = {
        {"Brainstorm closed", Kind::brainstorm, true, "Hello hello world"},
        {"Brainstorm stopped on Home", Kind::brainstorm, false, "Hello hello world"},
        {"Ask AI closed", Kind::chat, true, "hello world"},
        {"Ask AI stopped on Home", Kind::chat, false, "hello world"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Road r;
        FakeAssistant& windows = *r.fakes.assistant;
        const bool brainstorm = c.kind == Kind::brainstorm;
        windows.setBrainstormText("Hello");
        (brainstorm ? windows.brainstormButton : windows.chatButton)();
        r.wait(0.85);
        ASSERT_TRUE(r.model->isRecording());
        // The other window's closing ends nothing.
        (brainstorm ? windows.chatClosed : windows.brainstormClosed)();
        ASSERT_EQ(r.model->session(), c.kind);
        if (c.byClosing)
            (brainstorm ? windows.brainstormClosed : windows.chatClosed)();
        else
            r.model->pressRecord();
        drainEvents();
        EXPECT_FALSE(r.model->isRecording());
        EXPECT_EQ(r.model->session(), Kind::idle);
        EXPECT_EQ(r.fakes.recorder->stops, 1);
        EXPECT_FALSE(r.fakes.hotKeys->byId(2)); // no Escape left behind
        EXPECT_EQ(brainstorm ? windows.brainstormText() : windows.chatDraft(), c.written);
        EXPECT_FALSE(brainstorm ? windows.brainstormDictating() : windows.chatDictating());
        EXPECT_FALSE(QFile::exists(r.fakes.recorder->lastFile));
    }

    // An Ask is answered; with nothing recording the button starts a dictation.
    Road r;
    r.fakes.llm->answer = QStringLiteral("An answer.");
    r.fakes.hotKeys->press(3);
    drainEvents();
    ASSERT_EQ(r.model->session(), Kind::ask);
    r.model->pressRecord();
    drainEvents();
    EXPECT_FALSE(r.model->isRecording());
    EXPECT_EQ(r.fakes.recorder->stops, 1);
    EXPECT_EQ(r.fakes.assistant->chats.size(), 1);
    r.model->pressRecord();
    EXPECT_EQ(r.model->session(), Kind::dictation);
    r.model->pressRecord();
    drainEvents();
    EXPECT_EQ(r.fakes.insertion->pasted, QStringList {"hello world"});
}

// The process ending keeps the words of dictations into Brainstorm, whose
// text outlives it: the take still recording and one whose words were still
// to come are transcribed then. A chat's draft ends with the process.
TEST(DictationModel, EndingKeepsTheWordsDictatedIntoBrainstorm)
{
    Road r;
    FakeAssistant& windows = *r.fakes.assistant;
    windows.setBrainstormText("Hello");
    windows.brainstormButton();
    r.wait(0.85);
    r.fakes.engine->gate.closed = true;
    windows.brainstormButton(); // its words are still to come
    drainEvents();
    ASSERT_EQ(windows.brainstormText(), "Hello hello");
    windows.brainstormButton(); // the next one still records
    r.wait(0.85);
    ASSERT_TRUE(r.model->isRecording());
    r.model->keepBeforeLeaving();
    EXPECT_FALSE(r.model->isRecording());
    EXPECT_EQ(r.model->session(), DictationModel::SessionKind::idle);
    EXPECT_FALSE(windows.brainstormDictating());
    EXPECT_EQ(r.fakes.engine->endCalls, 2);
    EXPECT_EQ(windows.brainstormText(), "Hello heard before the end heard before the end");
    // A late answer of the worker changes nothing more.
    r.fakes.engine->gate.open();
    drainEvents();
    EXPECT_EQ(windows.brainstormText(), "Hello heard before the end heard before the end");
}

// The final words of a dictation into a window come in after the recording
// has ended: until they are in, Brainstorm offers neither Polish nor Clear,
// and the chat neither sends nor takes typing.
TEST(DictationModel, AssistantWindowsWaitForTheFinalWords)
{
    auto llm = std::make_shared<FakeLanguageModel>();
    LanguageModel::setSystemDefault(llm);
    clearDataFolder();
    FakeSession fakes;
    DictationServices services = fakes.services();
    auto windows = std::make_shared<WindowedAssistant>();
    services.assistant = windows;
    auto model = std::make_unique<DictationModel>(std::move(services));
    drainEvents();
    BrainstormWindowController& brainstorm = windows->brainstormWindow();
    BrainstormSession& board = *brainstorm.session();
    const auto dictateAndHold = [&] {
        brainstorm.dictate();
        fakes.clock += 0.85;
        drainEvents();
        drainEvents();
        fakes.engine->gate.closed = true;
        brainstorm.dictate();
        drainEvents();
    };

    board.setText(QStringLiteral("Hello"));
    dictateAndHold();
    EXPECT_EQ(board.text(), "Hello hello");
    EXPECT_FALSE(board.dictating());
    EXPECT_TRUE(board.transcribing());
    EXPECT_FALSE(board.canPolish());
    fakes.engine->gate.open();
    drainEvents();
    EXPECT_EQ(board.text(), "Hello hello world");
    EXPECT_FALSE(board.transcribing());
    EXPECT_TRUE(board.canPolish());

    // A chat dictation started meanwhile and cancelled by Escape ends only
    // itself: the words still come.
    dictateAndHold();
    EXPECT_TRUE(board.transcribing());
    windows->chatWindow().dictate();
    ASSERT_EQ(model->session(), DictationModel::SessionKind::chat);
    fakes.hotKeys->press(2);
    fakes.engine->gate.open();
    drainEvents();
    drainEvents();
    EXPECT_EQ(board.text(), "Hello hello world hello world");
    EXPECT_FALSE(board.transcribing());
    EXPECT_TRUE(board.canPolish());

    // A new take begun before the words came starts from the preview; the
    // words take the preview's place when they come, in the box and under
    // the new take.
    board.setText(QStringLiteral("Hello"));
    dictateAndHold();
    brainstorm.dictate();
    fakes.clock += 0.85;
    drainEvents();
    drainEvents();
    EXPECT_EQ(board.text(), "Hello hello hello");
    fakes.engine->gate.open();
    drainEvents();
    EXPECT_EQ(board.text(), "Hello hello world hello");
    brainstorm.dictate();
    drainEvents();
    EXPECT_EQ(board.text(), "Hello hello world hello world");
    EXPECT_FALSE(board.transcribing());

    // Cancelling that later take puts back its base, the earlier words in it.
    board.setText(QStringLiteral("Hello"));
    dictateAndHold();
    brainstorm.dictate();
    drainEvents();
    fakes.hotKeys->press(2);
    drainEvents();
    EXPECT_EQ(board.text(), "Hello hello ");
    fakes.engine->gate.open();
    drainEvents();
    EXPECT_EQ(board.text(), "Hello hello world ");

    // The chat: the preview cannot be sent, and nothing typed is overwritten.
    ChatWindowController& chatWindow = windows->chatWindow();
    ChatSession& chat = *chatWindow.chat();
    chat.startEmpty();
    chatWindow.dictate();
    fakes.clock += 0.85;
    drainEvents();
    drainEvents();
    fakes.engine->gate.closed = true;
    chatWindow.dictate();
    drainEvents();
    EXPECT_FALSE(chat.dictating());
    EXPECT_TRUE(chat.transcribing());
    EXPECT_EQ(chat.draft(), "hello");
    EXPECT_FALSE(chat.canSend());
    chat.submit();
    EXPECT_EQ(chat.draft(), "hello") << "the preview went out before the final words";
    EXPECT_TRUE(chat.messages().isEmpty());
    fakes.engine->gate.open();
    drainEvents();
    EXPECT_FALSE(chat.transcribing());
    EXPECT_EQ(chat.draft(), "hello world");
    EXPECT_TRUE(chat.canSend());

    model.reset();
    LanguageModel::setSystemDefault(nullptr);
}

// ---- training recordings, history edits, input device -----------------------

TEST(DictationModel, TrainingRecording)
{
    Road r;
    ASSERT_TRUE(r.model->trainStart());
    EXPECT_FALSE(r.model->trainStart());
    r.fakes.hotKeys->press(1); // the dictation key does nothing meanwhile
    drainEvents();
    EXPECT_EQ(r.model->session(), DictationModel::SessionKind::training);
    EXPECT_TRUE(r.fakes.desktop->cues.isEmpty());
    QString heard;
    [](DictationModel* m, QString* out) -> QCoro::Task<> {
        QCoro::Task<QString> stopping = m->trainStop();
        *out = co_await std::move(stopping);
    }(r.model.get(), &heard);
    drainEvents();
    EXPECT_EQ(heard, "hello world");
    EXPECT_EQ(r.fakes.engine->fileCalls, 1);
    EXPECT_FALSE(QFile::exists(r.fakes.recorder->lastFile));
    EXPECT_EQ(r.model->session(), DictationModel::SessionKind::idle);
}

TEST(DictationModel, HistoryEditLogsTheCorrection)
{
    Road r;
    r.start();
    r.stop();
    const QString id = r.model->history().first().id;
    EXPECT_FALSE(r.model->applyEdit(id, "  hello world \n")); // unchanged once trimmed
    EXPECT_FALSE(r.model->applyEdit("missing", "text"));
    r.fakes.vocabulary->span = VocabularyServices::Correction {"Vocelle", "world"};
    r.model->applyEdit(id, "hello Vocelle");
    EXPECT_EQ(r.model->history().first().text, "hello Vocelle");
    EXPECT_EQ(r.model->lastFinal(), "hello Vocelle");
    ASSERT_EQ(r.fakes.vocabulary->log.size(), 1);
    EXPECT_EQ(r.fakes.vocabulary->log.first()["id"].toString(), id);
    EXPECT_EQ(r.fakes.vocabulary->log.first()["to"].toString(), "Vocelle");
}

TEST(DictationModel, InputDeviceChoiceWithUnpluggedDevice)
{
    Road r(QJsonObject {{"inputDeviceUID", "usb-1"}, {"inputDeviceName", "Desk Mic"}});
    r.fakes.recorder->devices = {{"usb-2", "Headset"}};
    r.model->setInputDevice("usb-1"); // unplugged, but the stored one: keeps its name
    EXPECT_EQ(r.model->config().inputDeviceName, "Desk Mic");
    r.model->setInputDevice("usb-2");
    EXPECT_EQ(r.model->config().inputDeviceName, "Headset");
    r.model->setInputDevice("usb-9"); // neither present nor stored
    EXPECT_EQ(r.model->config().inputDeviceName, "");
    r.model->setInputDevice("");
    EXPECT_EQ(r.model->config().inputDeviceUID, "");
    EXPECT_EQ(r.model->config().inputDeviceName, "");
    r.start();
    EXPECT_EQ(r.fakes.recorder->inputDeviceUID, ""); // the next recording follows the choice
}

// ---- Ask requests ---------------------------------------------------------------

TEST(DictationModel, IsEditCommand)
{
    const std::pair<const char*, bool> cases[] = {
        {"Make this shorter", true}, {"can you please rewrite it", true}, {"please can you rewrite it", false},
        {"  Hey fix the spelling ", true}, {"what does this mean", false}, {"translate this to French", true},
        {"fix", false},
    };
    for (const auto& [instruction, edit] : cases)
        EXPECT_EQ(DictationModel::isEditCommand(instruction), edit) << instruction;
}

TEST(DictationModel, AskEditOrAnswer)
{
    struct Case {
        const char* name;
        const char* selection;
        const char* instruction;
        const char* selectionAtAnswer;
        bool pasted;
    };
    const Case cases[] = {
        {"edit of the selection", "teh text", "fix the spelling", "teh text", true},
        {"selection changed meanwhile", "teh text", "fix the spelling", "other words", false},
        {"a question about the selection", "teh text", "what is this", "teh text", false},
        {"no selection", "", "fix the spelling", "", false},
    };
    for (const Case& c : cases) {
        Road r;
        r.fakes.insertion->selection = c.selection;
        r.fakes.engine->text = c.instruction;
        r.fakes.llm->answer = QStringLiteral("the text");
        r.fakes.llm->gate.closed = true;
        r.fakes.hotKeys->press(3);
        drainEvents();
        EXPECT_EQ(r.model->session(), DictationModel::SessionKind::ask) << c.name;
        r.fakes.hotKeys->press(3);
        drainEvents();
        EXPECT_EQ(r.model->status(), QString("Thinking") + ellipsis) << c.name;
        r.fakes.insertion->selection = c.selectionAtAnswer;
        r.fakes.llm->gate.open();
        drainEvents();
        EXPECT_EQ(r.fakes.insertion->pasted.size(), c.pasted ? 1 : 0) << c.name;
        EXPECT_EQ(r.fakes.assistant->chats.size(), c.pasted ? 0 : 1) << c.name;
        EXPECT_EQ(r.model->status(), c.pasted ? "Ready" : "Answer ready") << c.name;
        EXPECT_FALSE(r.model->busy()) << c.name;
        EXPECT_TRUE(History::load().isEmpty()) << c.name;
    }
}

TEST(DictationModel, AskWithoutAnAnswerSaysWhy)
{
    for (const bool available : {true, false}) {
        Road r;
        r.fakes.engine->text = QStringLiteral("what is the capital of France");
        r.fakes.llm->answer = std::nullopt;
        r.fakes.llm->available = available;
        r.fakes.hotKeys->press(3);
        drainEvents();
        r.fakes.hotKeys->press(3);
        drainEvents();
        EXPECT_EQ(r.model->status(), available ? "No answer" : "Ask needs the on-device language model");
        EXPECT_FALSE(r.model->busy());
        EXPECT_TRUE(r.fakes.assistant->chats.isEmpty());
    }
}

// Settings that cannot be read are said on the home screen, and changing a
// setting meanwhile does not replace them with defaults.
TEST(DictationModel, UnreadableSettingsAreSaidAndLeftAlone)
{
    clearDataFolder();
    ASSERT_TRUE(DataFolder::ensure());
    ASSERT_TRUE(QDir().mkdir(Config::path()));
    FakeSession fakes;
    DictationModel model(fakes.services());
    drainEvents();
    EXPECT_TRUE(model.readProblem().startsWith("Your settings could not be read (config.json: "))
        << model.readProblem().toStdString();
    model.update(QStringLiteral("soundCues"), QJsonValue(false));
    EXPECT_TRUE(QFileInfo(Config::path()).isDir());

    ASSERT_TRUE(QDir().rmdir(Config::path()));
    model.update(QStringLiteral("soundCues"), QJsonValue(false));
    EXPECT_EQ(model.readProblem(), "");
    EXPECT_FALSE(Config::decode(Config::raw()).soundCues);

    const QString folder = QFileInfo(Config::path()).absolutePath();
    EXPECT_EQ(DictationModel::readProblemText({{folder + "/config.json", "Permission denied"},
                                                {folder + "/history.json", "Input/output error"}}),
        "Your settings and history could not be read (config.json: Permission denied; history.json: Input/output "
        "error). Vocelle leaves the files as they are and does without them until they can be read (the default "
        "settings apply meanwhile); check the permissions in ~/.vocelle.");
}

namespace {

// One run of the session on the data folder as it is, with dictations of a
// given text.
struct DiskRun {
    FakeSession fakes;
    std::unique_ptr<DictationModel> model;
    double& wallMs;
    explicit DiskRun(double& wall)
        : wallMs(wall)
    {
        fakes.vocabulary->onDisk = true;
        model = std::make_unique<DictationModel>(fakes.services());
        drainEvents();
    }
    void dictate(const QString& text)
    {
        fakes.wallMs = wallMs += 1000;
        fakes.engine->text = text;
        model->beginRecording();
        drainEvents();
        model->setStopReason(QStringLiteral("toggle"));
        model->endAndProcess();
        drainEvents();
        History::flush();
        drainEvents();
    }
    void wait(double seconds)
    {
        fakes.clock += seconds;
        drainEvents();
        History::flush();
        drainEvents();
    }
};

} // namespace

// Dictations that land while the data folder's disk is full (the cache
// folder's is not) are said at once, in the status line, on the home screen
// and in the tray menu; they wait in the journal, which goes to the cache
// folder, through a kill and a quit while the disk is still full, and all
// go into History and the training log in one go as soon as there is room.
// A full disk that keeps a recording from starting is named as the cause.
TEST(DictationModel, FullDiskDictationsAreSaidKeptAndLandAtOnce)
{
    clearDataFolder();
    SmallDisk disk(DataFolder::path());
    if (!disk.mounted())
        GTEST_SKIP() << "cannot mount a small file system here";
    double wallMs = 1.7e12; // one clock for every run
    const QString cacheJournal = DataFolder::cachePath() + QStringLiteral("/pending_dictations.jsonl");
    const auto texts = [] {
        QStringList out;
        for (const HistoryEntry& e : History::load())
            out.append(e.text);
        return out;
    };

    auto run = std::make_unique<DiskRun>(wallMs);
    run->dictate(QStringLiteral("before the disk filled"));
    ASSERT_EQ(texts(), QStringList {"before the disk filled"});
    run->model->update(QStringLiteral("logTraining"), QJsonValue(true));
    disk.fill();
    run->dictate(QStringLiteral("one"));
    EXPECT_EQ(run->model->status(), QString::fromUtf8("Disk full \u2014 1 dictation waits to be saved"));
    run->dictate(QStringLiteral("two"));
    EXPECT_EQ(run->fakes.insertion->pasted, QStringList({"before the disk filled", "one", "two"}));
    EXPECT_EQ(run->model->status(), QString::fromUtf8("Disk full \u2014 2 dictations wait to be saved"));
    EXPECT_EQ(run->model->saveProblem(),
              "2 dictations could not be saved to History: the disk that holds ~/.vocelle is full (No space left "
              "on device). Vocelle keeps them safe and saves them as soon as there is room again, so free up some "
              "space on that disk.");
    EXPECT_EQ(texts().size(), 1);
    EXPECT_EQ(TrainingLog::sampleCount(), 0);
    EXPECT_FALSE(QFile::exists(DictationJournal::path()));
    EXPECT_EQ(DictationJournal::pending().size(), 2);
    EXPECT_EQ(modeOf(cacheJournal), 0600u);
    EXPECT_EQ(modeOf(QFileInfo(cacheJournal).absolutePath()), 0700u);
    run.reset(); // killed: nothing more is written

    run = std::make_unique<DiskRun>(wallMs);
    EXPECT_EQ(run->model->history().size(), 1);
    EXPECT_EQ(run->model->saveProblemShort(), QString::fromUtf8("Disk full \u2014 2 dictations wait to be saved"));
    run->dictate(QStringLiteral("three"));
    const DictationModel::Leaving left = run->model->keepBeforeLeaving(); // a quit
    EXPECT_EQ(left.keptForLater, 3);
    EXPECT_EQ(left.lost, 0);
    EXPECT_EQ(DictationModel::leavingText(left),
              "3 dictations could not be saved yet (No space left on device): kept in " + cacheJournal
                  + ", they go into History at the next start.");
    run.reset();

    run = std::make_unique<DiskRun>(wallMs);
    EXPECT_EQ(run->model->saveProblemShort(), QString::fromUtf8("Disk full \u2014 3 dictations wait to be saved"));
    disk.free();
    run->wait(2.0);
    EXPECT_EQ(texts(), QStringList({"three", "two", "one", "before the disk filled"}));
    EXPECT_EQ(run->model->history(), History::load());
    EXPECT_EQ(TrainingLog::sampleCount(), 3);
    EXPECT_TRUE(run->model->saveProblem().isEmpty());
    EXPECT_TRUE(DictationJournal::pending().isEmpty());
    EXPECT_FALSE(QFile::exists(cacheJournal));

    run->fakes.recorder->startSucceeds = false;
    run->fakes.recorder->noSpace = true;
    run->model->beginRecording();
    EXPECT_EQ(run->model->status(), QString::fromUtf8("Disk full \u2014 free up space to dictate"));
}

// Where no place takes a dictation, not even the journal's (the data
// folder's disk, the cache folder's and the runtime folder's are full), it
// is said at once that only memory holds it, in the status line and on the
// home screen, which offers its words to copy; once the journal has room
// again it waits there, as said, and it is saved when the data folder has.
TEST(DictationModel, DictationsNoPlaceTakesAreSaidHeldOnlyInMemory)
{
    clearDataFolder();
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    QTemporaryDir ownRuntime;
    ASSERT_TRUE(ownRuntime.isValid());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(ownRuntime.path()));
    const auto restore = qScopeGuard([&] {
        if (runtime.isNull())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", runtime);
    });
    SmallDisk data(DataFolder::path());
    SmallDisk cache(DataFolder::cachePath());
    SmallDisk runtimeDisk(ownRuntime.path() + QStringLiteral("/vocelle"));
    if (!data.mounted() || !cache.mounted() || !runtimeDisk.mounted())
        GTEST_SKIP() << "cannot mount a small file system here";
    ASSERT_EQ(DictationJournal::places().size(), 3);
    double wallMs = 1.7e12;
    DiskRun run(wallMs);
    run.dictate(QStringLiteral("before the disks filled"));
    EXPECT_FALSE(run.model->heldOnlyInMemory());
    for (SmallDisk* disk : {&data, &cache, &runtimeDisk})
        disk->fill();

    run.dictate(QStringLiteral("only here"));
    EXPECT_EQ(run.model->status(), QString::fromUtf8("Disk full \u2014 1 dictation held only in memory"));
    EXPECT_TRUE(run.model->heldOnlyInMemory());
    EXPECT_EQ(run.model->saveProblem(),
              "One dictation could not be saved to History, and no other place on disk took it either (No space "
              "left on device). Vocelle holds it only in memory: it is lost if Vocelle ends before there is room. "
              "Copy the words to keep them, and free up some space on the disk that holds ~/.vocelle.");
    EXPECT_TRUE(DictationJournal::pending().isEmpty());
    run.model->copyHeldDictations();
    EXPECT_EQ(run.fakes.desktop->copied.value(0), QStringLiteral("only here"));
    run.dictate(QStringLiteral("and here"));
    EXPECT_EQ(run.model->saveProblemShort(), QString::fromUtf8("Disk full \u2014 2 dictations held only in memory"));
    run.model->copyHeldDictations();
    EXPECT_EQ(run.fakes.desktop->copied.value(1), QStringLiteral("only here\n\nand here"));

    // The cache folder has room: the journal takes them there.
    cache.free();
    run.wait(2.0);
    EXPECT_FALSE(run.model->heldOnlyInMemory());
    EXPECT_EQ(run.model->saveProblemShort(), QString::fromUtf8("Disk full \u2014 2 dictations wait to be saved"));
    EXPECT_EQ(DictationJournal::pending().size(), 2);

    data.free();
    run.wait(2.0);
    EXPECT_TRUE(run.model->saveProblem().isEmpty());
    EXPECT_EQ(run.model->history().size(), 3);
    EXPECT_EQ(History::load().size(), 3);
}

// The process ending (a quit, the display gone) while a dictation is still
// listening or processed keeps it, transcribed then where that was not done
// yet, with its words as heard, in History and the training log, its audio
// kept where the user keeps it; the other recordings go. A cancelled take is
// not kept; one that cannot be transcribed then is said to be lost.
TEST(DictationModel, EndingWhileProcessingKeepsTheTake)
{
    struct Case {
        const char* stage;
        std::function<void(Road&)> hold;
        bool cancel;
        QStringList kept;
        int transcribedAtTheEnd;
        qsizetype lost;
        bool stillListening = false;
    };
    const Case cases[] = {
        {"transcribing", [](Road& r) { r.fakes.engine->gate.closed = true; }, false, {"heard before the end"}, 1, 0},
        {"polishing",
         [](Road& r) {
             r.fakes.llm->needs = true;
             r.fakes.llm->gate.closed = true;
         },
         false, {"hello world"}, 0, 0},
        {"cancelled", [](Road& r) { r.fakes.engine->gate.closed = true; }, true, {}, 0, 0},
        {"not transcribed in time",
         [](Road& r) {
             r.fakes.engine->gate.closed = true;
             r.fakes.engine->textAtTheEnd.reset();
         },
         false, {}, 1, 1},
        {"still listening", [](Road&) {}, false, {"heard before the end"}, 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        Road r(QJsonObject {{"logTraining", true}, {"keepTrainingAudio", true}});
        c.hold(r);
        r.start();
        r.wait(2.0);
        if (!c.stillListening)
            r.stop();
        if (c.cancel)
            r.escape();
        ASSERT_TRUE(r.fakes.insertion->pasted.isEmpty());
        const int sweeps = r.fakes.recorder->sweeps;
        const DictationModel::Leaving left = r.model->keepBeforeLeaving();
        History::flush();
        QStringList kept;
        for (const HistoryEntry& e : History::load())
            kept.append(e.text);
        EXPECT_EQ(kept, c.kept);
        ASSERT_EQ(r.fakes.vocabulary->log.size(), c.kept.size());
        if (!c.kept.isEmpty()) {
            const QJsonObject record = r.fakes.vocabulary->log.first();
            EXPECT_EQ(record.value("final").toString(), c.kept.first());
            // The recording is kept with it, for training.
            const QString audio = record.value("audio").toString();
            EXPECT_FALSE(audio.isEmpty());
            EXPECT_TRUE(QFile::exists(DataFolder::file(audio))) << audio.toStdString();
            EXPECT_EQ(record.value("stop").toString(), c.stillListening ? "quit" : "toggle");
            EXPECT_GT(History::load().first().speakMs, 1900);
        }
        EXPECT_FALSE(r.model->isRecording());
        EXPECT_EQ(r.fakes.recorder->stops, 1);
        EXPECT_EQ(r.fakes.engine->endCalls, c.transcribedAtTheEnd);
        EXPECT_EQ(left.keptForLater, 0);
        EXPECT_EQ(left.lost, c.lost);
        EXPECT_EQ(DictationModel::leavingText(left).isEmpty(), c.lost == 0);
        EXPECT_TRUE(DictationJournal::pending().isEmpty());
        EXPECT_EQ(r.fakes.recorder->sweeps, sweeps + 1);
    }
    EXPECT_EQ(DictationModel::leavingText({0, 1, {}, {}}), "1 dictation could not be kept and is lost.");
}

// A history that does not parse is kept aside, and the home screen says so
// and where; snippets that cannot be read when a dictation first reads them
// are said then, not at the next start.
TEST(DictationModel, FilesSetAsideOrUnreadableLaterAreSaid)
{
    clearDataFolder();
    ASSERT_TRUE(writeDataFile(QStringLiteral("history.json"), "[{\"text\": "));
    FakeSession fakes;
    DictationModel model(fakes.services());
    drainEvents();
    const QStringList aside = movedAside(QStringLiteral("history.json"));
    ASSERT_EQ(aside.size(), 1);
    const QString setAside = "Your history could not be understood, so Vocelle kept it aside as " + aside.first()
        + " in ~/.vocelle and started afresh.";
    EXPECT_EQ(model.readProblem(), setAside);

    ASSERT_TRUE(QDir().mkdir(DataFolder::file(QStringLiteral("snippets.json"))));
    model.beginRecording();
    model.setStopReason(QStringLiteral("toggle"));
    model.endAndProcess();
    drainEvents();
    EXPECT_TRUE(model.readProblem().startsWith("Your snippets could not be read (snippets.json: "))
        << model.readProblem().toStdString();
    EXPECT_TRUE(model.readProblem().endsWith(' ' + setAside)) << model.readProblem().toStdString();
    ASSERT_TRUE(QDir().rmdir(DataFolder::file(QStringLiteral("snippets.json"))));

    // Once the copy is dealt with, nothing is left to say.
    ASSERT_TRUE(QFile::remove(DataFolder::file(aside.first())));
    model.beginRecording();
    model.setStopReason(QStringLiteral("toggle"));
    model.endAndProcess();
    drainEvents();
    EXPECT_EQ(model.readProblem(), "");
}

// A dictation that went in and stays on the clipboard too (nothing showed
// that the application took it from there) says so, on the pill as well,
// for a moment.
TEST(DictationModel, AnInsertionLeftOnTheClipboardTooSaysSoOnThePill)
{
    Road r;
    r.fakes.insertion->keptOnClipboard = true;
    r.start();
    r.stop();
    EXPECT_EQ(r.model->status(), QString::fromUtf8("Inserted \u2014 also on the clipboard"));
    EXPECT_TRUE(r.fakes.shell->hudShown);
    r.wait(2.0);
    EXPECT_EQ(r.model->status(), "Ready");
    EXPECT_FALSE(r.fakes.shell->hudShown);

    r.fakes.insertion->keptOnClipboard = false;
    r.start();
    r.stop();
    EXPECT_EQ(r.model->status(), "Ready");
    EXPECT_FALSE(r.fakes.shell->hudShown);
}

// A translation that did not come back (or did not check out) leaves the
// words as spoken, and says so.
TEST(DictationModel, FailedTranslationKeepsTheWordsWithANote)
{
    Road r(QJsonObject {{"translateEnabled", true}});
    r.fakes.engine->text = "see you at three";
    r.start();
    r.stop();
    EXPECT_EQ(r.fakes.llm->translations, 1);
    ASSERT_EQ(r.fakes.insertion->pasted.size(), 1);
    EXPECT_TRUE(r.fakes.insertion->pasted.first().contains("three")) << r.fakes.insertion->pasted.first().toStdString();
    EXPECT_EQ(r.model->status(), QString::fromUtf8("Not translated \u2014 inserted your own words"));

    r.wait(2.0);
    r.fakes.llm->translation = QStringLiteral("Nos vemos a las tres.");
    r.start();
    r.stop();
    EXPECT_EQ(r.fakes.insertion->pasted.value(1), "Nos vemos a las tres.");
    EXPECT_EQ(r.model->status(), "Ready");
}
