#include "storage/Config.h"
#include "app/DictationModel.h"
#include "storage/DictationJournal.h"
#include "vocabulary/TrainingLog.h"
#include "storage/History.h"

#include "SessionFakes.h"

#include <QJsonDocument>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>

#include <gtest/gtest.h>

namespace {

void writeSettings(const QJsonObject& o)
{
    for (auto it = o.begin(); it != o.end(); ++it)
        Config::set(it.key(), it.value());
}

// Counts emissions of one signal.
struct Spy {
    int n = 0;
    template <typename Signal>
    Spy(DictationModel* model, Signal signal)
    {
        QObject::connect(model, signal, model, [this] { ++n; });
    }
    int count() const { return n; }
};

// A session object over fakes, on a clean data folder.
struct Session {
    FakeSession fakes;
    std::unique_ptr<DictationModel> model;

    explicit Session(const QJsonObject& settings = {})
    {
        clearDataFolder();
        writeSettings(settings);
        model = std::make_unique<DictationModel>(fakes.services());
        drainEvents();
    }

    void press(quint32 id)
    {
        fakes.hotKeys->press(id);
        drainEvents();
    }
    void release(quint32 id)
    {
        fakes.hotKeys->release(id);
        drainEvents();
    }
    void wait(double seconds) { fakes.clock += seconds; }
};

} // namespace

TEST(DictationModel, MsStr)
{
    const std::pair<double, const char*> cases[] = {
        {0, "0ms"}, {999.4, "999ms"}, {999.5, "1000ms"}, {1000, "1.0s"}, {1049, "1.0s"}, {12340, "12.3s"},
    };
    for (const auto& [ms, text] : cases)
        EXPECT_EQ(DictationModel::msStr(ms), text) << ms;
}

TEST(DictationModel, WordCount)
{
    EXPECT_EQ(DictationModel::wordCount(""), 0);
    EXPECT_EQ(DictationModel::wordCount("one  two\nthree"), 3);
    EXPECT_EQ(DictationModel::wordCount("  lead and trail \n"), 3);
    EXPECT_EQ(DictationModel::wordCount("tab\tseparated"), 1);
}

TEST(DictationModel, MetricsBeforeAnyDictation)
{
    Session s;
    EXPECT_EQ(s.model->lastWPM(), 0);
    EXPECT_EQ(s.model->lastSpeakLine(), "0ms");
    EXPECT_EQ(s.model->lastTiming(), QString::fromUtf8("talk 0ms \u00B7 transcribe 0ms \u00B7 cleanup 0ms"));
    EXPECT_EQ(s.model->speedMultiplier(), 0);
}

TEST(DictationModel, SpeedMultiplierCountsSlowTypingAsOne)
{
    Session s(QJsonObject {{"typingWpm", 0}});
    s.fakes.stats->wpm = 80;
    EXPECT_EQ(s.model->speedMultiplier(), 80);
    s.model->update(QStringLiteral("typingWpm"), QJsonValue(40));
    EXPECT_EQ(s.model->speedMultiplier(), 2);
}

// ---- start-up ---------------------------------------------------------------

TEST(DictationModel, FirstLaunch)
{
    Session s;
    EXPECT_TRUE(s.model->showOnboarding());
    EXPECT_EQ(s.fakes.insertion->problemQueries, 0);
    EXPECT_EQ(s.fakes.insertion->trustRequests, 0);
    EXPECT_FALSE(s.fakes.shell->crashLookupSince);
    EXPECT_EQ(Config::raw().value("lastLaunchAt").toDouble(), s.fakes.wallMs);
    EXPECT_EQ(s.model->config().lastLaunchAt, 0); // not republished
    EXPECT_EQ(s.model->status(), "Ready");         // the engine loaded
    EXPECT_TRUE(s.model->modelReady());
    EXPECT_EQ(s.fakes.shell->feedChecks, 1);        // no update framework here
}

TEST(DictationModel, OnboardedLaunch)
{
    Session s(QJsonObject {{"onboarded", true}, {"checkForUpdates", false}});
    s.fakes.insertion->trusted = false;
    EXPECT_FALSE(s.model->showOnboarding());
    EXPECT_EQ(s.fakes.insertion->trustRequests, 1);
    EXPECT_GE(s.fakes.insertion->problemQueries, 1);
    EXPECT_FALSE(s.fakes.shell->crashLookupSince); // lastLaunchAt was 0
    EXPECT_EQ(s.fakes.shell->feedChecks, 0);

    Session again(QJsonObject {{"onboarded", true}, {"lastLaunchAt", 1234.0}});
    EXPECT_EQ(again.fakes.shell->crashLookupSince, 1234.0);
}

TEST(DictationModel, FailedModelLoad)
{
    clearDataFolder();
    FakeSession fakes;
    fakes.engine->loads = false;
    DictationModel model(fakes.services());
    drainEvents();
    EXPECT_EQ(model.status(), "Model failed to load");
    EXPECT_TRUE(model.modelLoadFailed());
}

TEST(DictationModel, RefreshesPublishOnlyChanges)
{
    Session s(QJsonObject {{"onboarded", true}});
    Spy permissions(s.model.get(), &DictationModel::permissionProblemsChanged);
    s.model->refreshPermissions();
    s.model->refreshPermissions();
    EXPECT_EQ(permissions.count(), 0);
    s.fakes.insertion->trusted = false;
    s.model->refreshPermissions();
    s.model->refreshPermissions();
    EXPECT_EQ(permissions.count(), 1);
    EXPECT_EQ(s.model->permissionProblems(), QList {InsertionServices::PermissionProblem::accessibility});

    // Secure input: default shortcuts are not fragile, so nobody is asked.
    s.fakes.insertion->holder = "Terminal";
    s.model->refreshSecureInput();
    EXPECT_EQ(s.fakes.insertion->holderQueries, 0);
    EXPECT_FALSE(s.model->secureInputHolder());

    Session fragile(QJsonObject {{"macHotKeyModifiers", 512}});
    fragile.fakes.insertion->holder = "Terminal";
    Spy holder(fragile.model.get(), &DictationModel::secureInputHolderChanged);
    fragile.model->refreshSecureInput();
    fragile.model->refreshSecureInput();
    EXPECT_EQ(holder.count(), 1);
    EXPECT_EQ(fragile.model->secureInputHolder(), "Terminal");
}

TEST(DictationModel, FinishOnboarding)
{
    Session s;
    s.fakes.insertion->trusted = false;
    s.model->setAccessibilitySkipped(true);
    Spy permissions(s.model.get(), &DictationModel::permissionProblemsChanged);
    s.model->finishOnboarding();
    s.model->finishOnboarding();
    EXPECT_EQ(s.fakes.insertion->trustRequests, 0);
    EXPECT_EQ(permissions.count(), 1);
    EXPECT_FALSE(s.model->showOnboarding());
    EXPECT_TRUE(Config::decode(Config::raw()).onboarded);
}

// The user's "skip for now" of accessibility outlasts a restart: neither
// the start nor a dictation switches the desktop's accessibility on, until
// the user asks for it.
TEST(DictationModel, AccessibilitySkipOutlastsARestart)
{
    Session s;
    s.fakes.insertion->trusted = false;
    s.model->setAccessibilitySkipped(true);
    s.model->finishOnboarding();
    s.model.reset();
    EXPECT_TRUE(Config::raw().value("accessibilitySkipped").toBool());

    FakeSession fakes;
    fakes.insertion->trusted = false;
    DictationModel restarted(fakes.services());
    drainEvents();
    EXPECT_TRUE(restarted.accessibilitySkipped());
    EXPECT_EQ(fakes.insertion->trustRequests, 0);
    restarted.beginRecording();
    drainEvents();
    restarted.cancel();
    EXPECT_EQ(fakes.insertion->enhancedRequests, 0);

    restarted.requestAccessibilityTrust();
    EXPECT_EQ(fakes.insertion->trustRequests, 1);
    EXPECT_FALSE(Config::raw().value("accessibilitySkipped").toBool());
    restarted.beginRecording();
    drainEvents();
    restarted.cancel();
    EXPECT_EQ(fakes.insertion->enhancedRequests, 1);
}

TEST(DictationModel, BackfillsInputDeviceName)
{
    clearDataFolder();
    Config::set("inputDeviceUID", "usb-mic");
    FakeSession fakes;
    fakes.recorder->devices["usb-mic"] = "USB Microphone";
    DictationModel model(fakes.services());
    EXPECT_EQ(model.config().inputDeviceName, "USB Microphone");
    EXPECT_EQ(Config::raw().value("inputDeviceName").toString(), "USB Microphone");
}

// ---- settings ----------------------------------------------------------------

TEST(DictationModel, UpdateKeepsPreviousCleanupMode)
{
    Session s;
    s.fakes.llm->prewarmedModes.clear();
    Spy config(s.model.get(), &DictationModel::configChanged);

    s.model->update(QStringLiteral("cleanupMode"), QJsonValue("email"));
    EXPECT_EQ(Config::raw().value("previousCleanupMode").toString(), "polished-bullets");
    EXPECT_EQ(s.model->config().cleanupMode, "email");
    EXPECT_EQ(s.fakes.llm->prewarmedModes, QStringList({"polished-paragraph"})); // email resolves so

    s.model->update(QStringLiteral("cleanupMode"), QJsonValue("email"));
    EXPECT_EQ(Config::raw().value("previousCleanupMode").toString(), "polished-bullets");

    s.model->update(QStringLiteral("cleanupMode"), QJsonValue(5));
    EXPECT_EQ(Config::raw().value("previousCleanupMode").toString(), "polished-bullets");
    EXPECT_EQ(Config::raw().value("cleanupMode").toInt(), 5);
    EXPECT_EQ(s.model->config().cleanupMode, "polished-bullets");
    EXPECT_EQ(s.fakes.llm->prewarmedModes.size(), 3);

    s.model->update(QStringLiteral("translateLang"), QJsonValue("German"));
    EXPECT_EQ(s.fakes.llm->prewarmedModes.size(), 3);
    EXPECT_EQ(config.count(), 4); // every update republishes
}

TEST(DictationModel, PrewarmUsesPerAppRules)
{
    Session s;
    s.fakes.llm->rules = {{"org.example.mail", "Mail", "chat"}};
    s.fakes.llm->prewarmedModes.clear();
    s.model->prewarmCleanup(QStringLiteral("org.example.mail"));
    s.model->prewarmCleanup(QString());
    EXPECT_EQ(s.fakes.llm->prewarmedModes, QStringList({"polished-paragraph", "polished-bullets"}));

    s.model->update(QStringLiteral("perAppStyles"), QJsonValue(false));
    s.fakes.llm->prewarmedModes.clear();
    s.model->prewarmCleanup(QStringLiteral("org.example.mail"));
    EXPECT_EQ(s.fakes.llm->prewarmedModes, QStringList({"polished-bullets"}));
}

// ---- shortcuts ---------------------------------------------------------------

TEST(DictationModel, RegistersDefaultShortcuts)
{
    Session s;
    const auto* dictate = s.fakes.hotKeys->byId(1);
    ASSERT_TRUE(dictate);
    EXPECT_EQ(dictate->code, 49u);
    EXPECT_EQ(dictate->modifiers, 768u);
    ASSERT_TRUE(s.fakes.hotKeys->byId(3));
    ASSERT_TRUE(s.fakes.hotKeys->byId(4));
    EXPECT_FALSE(s.fakes.hotKeys->byId(5)); // unset by default
    EXPECT_FALSE(s.fakes.hotKeys->byId(6));
    EXPECT_FALSE(s.fakes.hotKeys->byId(2)); // Escape only while a session runs
    EXPECT_FALSE(s.model->hotKeyConflict());
    EXPECT_EQ(s.model->pasteLastHotKeyDisplay(), "Not set");
}

TEST(DictationModel, TakenDictationShortcut)
{
    clearDataFolder();
    FakeSession fakes;
    fakes.hotKeys->taken.insert({49, 768});
    DictationModel model(fakes.services());
    drainEvents();
    EXPECT_TRUE(model.hotKeyConflict());
    EXPECT_EQ(model.status(),
        QString::fromUtf8("Shift+Super+Space is taken \u2014 set a new shortcut in Settings \u2192 General"));
    ASSERT_TRUE(fakes.hotKeys->byId(3)); // the others register regardless

    model.setHotKey(49, 4352);
    EXPECT_FALSE(model.hotKeyConflict());
    EXPECT_EQ(fakes.hotKeys->byId(1)->modifiers, 4352u);
    EXPECT_EQ(fakes.hotKeys->keys.size(), 3u); // the old registration is gone
    EXPECT_EQ(Config::raw().value("macHotKeyModifiers").toInt(), 4352);
}

TEST(DictationModel, OutOfRangeShortcutsAreNotRegistered)
{
    Session s(QJsonObject {{"macHotKeyCode", 5000000000.0}, {"askHotKeyModifiers", -1}, {"styleHotKeyCode", 99999999999.0}});
    EXPECT_FALSE(s.fakes.hotKeys->byId(1));
    EXPECT_TRUE(s.model->hotKeyConflict());
    EXPECT_FALSE(s.fakes.hotKeys->byId(3));
    EXPECT_FALSE(s.fakes.hotKeys->byId(6));
    EXPECT_TRUE(s.fakes.hotKeys->byId(4));
}

TEST(DictationModel, SetAndClearOptionalShortcuts)
{
    Session s;
    s.model->setStyleHotKey(1, 4096);
    ASSERT_TRUE(s.fakes.hotKeys->byId(6));
    EXPECT_EQ(s.model->styleHotKeyDisplay(), QStringLiteral("Ctrl+S"));
    s.model->clearStyleHotKey();
    EXPECT_FALSE(s.fakes.hotKeys->byId(6));
    EXPECT_EQ(s.model->styleHotKeyDisplay(), "Not set");
    EXPECT_EQ(Config::raw().value("styleHotKeyCode").toInt(), -1);
}

TEST(DictationModel, SecureInputFragileShortcuts)
{
    const struct {
        QJsonObject settings;
        QStringList expected;
    } cases[] = {
        {{}, {}},
        {{{"macHotKeyModifiers", 512}}, {"Dictate"}},
        {{{"macHotKeyModifiers", 2560}}, {"Dictate"}},
        {{{"macHotKeyModifiers", 6144}}, {}},
        {{{"pasteLastHotKeyModifiers", 512}}, {}}, // unset key is never listed
        {{{"pasteLastHotKeyCode", 9}, {"pasteLastHotKeyModifiers", 512}, {"askHotKeyModifiers", 2048}},
            {"Ask AI", "Paste last dictation"}},
    };
    for (const auto& c : cases) {
        Session s(c.settings);
        EXPECT_EQ(s.model->secureInputFragileShortcuts(), c.expected) << QJsonDocument(c.settings).toJson().constData();
    }
}

// ---- the hold-or-tap rule ------------------------------------------------------

TEST(DictationModel, HoldOrTap)
{
    const struct {
        const char* name;
        double startTakes;   // seconds between press and recording start
        double holdFor;      // seconds between press and release
        qint64 speechFrames; // at 16 kHz
        double sampleRate;
        bool releaseStops;
        bool cut = false;   // the capture was cut, or moved to another device
        bool muted = false; // the microphone is muted in the audio system
    } cases[] = {
        {"tap", 0, 0.2, 16000, 16000, false},
        {"hold with speech", 0, 1.0, 16000, 16000, true},
        {"hold exactly at the thresholds", 0, 0.7, 3200, 16000, true},
        {"hold while silent", 0, 2.0, 3199, 16000, false},
        {"recording started late", 0.5, 1.0, 16000, 16000, false},
        {"no sample rate", 0, 2.0, 16000, 0, false},
        // What was said while the capture was cut (or moved) is not heard:
        // the hold is no tap for that.
        {"hold over a cut capture", 0, 2.0, 0, 16000, true, true},
        {"tap over a cut capture", 0, 0.2, 0, 16000, false, true},
        // Nor while the microphone is muted: the release ends the take, which
        // names the microphone at once.
        {"hold over a muted microphone", 0, 2.0, 0, 16000, true, false, true},
        {"tap over a muted microphone", 0, 0.2, 0, 16000, false, false, true},
    };
    for (const auto& c : cases) {
        Session s;
        s.fakes.recorder->startTakes = c.startTakes;
        s.fakes.recorder->speechHeard = {c.speechFrames, c.sampleRate};
        s.fakes.recorder->cut = c.cut;
        s.fakes.recorder->muted = c.muted;
        s.press(1);
        ASSERT_TRUE(s.model->isRecording()) << c.name;
        s.wait(c.holdFor - c.startTakes);
        s.release(1);
        EXPECT_EQ(s.fakes.recorder->stops, c.releaseStops ? 1 : 0) << c.name;
        if (c.muted && c.releaseStops) {
            drainEvents();
            EXPECT_EQ(s.model->status(), QString::fromUtf8("Mic is muted \u2014 no speech detected")) << c.name;
        }
        if (!c.releaseStops) {
            EXPECT_EQ(s.model->session(), DictationModel::SessionKind::dictation) << c.name;
            s.press(1); // the next press stops it
            EXPECT_EQ(s.fakes.recorder->stops, 1) << c.name;
        }
    }
}

TEST(DictationModel, ReleasesWithoutTheirPress)
{
    Session s;
    s.release(1); // no press: nothing
    EXPECT_EQ(s.fakes.recorder->starts, 0);

    s.press(1);
    s.wait(1.0);
    s.model->setStopReason(QString());
    s.fakes.recorder->makesFile = false; // keep the session simple to inspect
    s.release(1);
    s.release(1); // a second release acts at most once
    EXPECT_EQ(s.fakes.recorder->stops, 1);
}

TEST(DictationModel, TranslateKeyToggles)
{
    Session s;
    s.press(4);
    EXPECT_EQ(s.model->session(), DictationModel::SessionKind::dictation);
    s.press(4);
    EXPECT_EQ(s.fakes.recorder->stops, 1);
}

// ---- a dictation from key to history -------------------------------------------

TEST(DictationModel, DictationEndsInHistory)
{
    Session s;
    Spy status(s.model.get(), &DictationModel::statusChanged);
    s.press(1);
    EXPECT_EQ(s.model->status(), QString::fromUtf8("Listening\u2026"));
    ASSERT_TRUE(s.fakes.hotKeys->byId(2)); // Escape armed
    s.wait(12.0);
    s.release(1);
    drainEvents();

    EXPECT_EQ(s.fakes.insertion->pasted, QStringList({"hello world"}));
    EXPECT_EQ(s.model->session(), DictationModel::SessionKind::idle);
    EXPECT_FALSE(s.model->busy());
    EXPECT_EQ(s.model->status(), "Ready");
    EXPECT_FALSE(s.fakes.hotKeys->byId(2));
    EXPECT_EQ(s.model->lastRaw(), "hello world");
    EXPECT_EQ(s.model->lastWords(), 2);
    EXPECT_EQ(s.model->lastSpeakMs(), 12000);
    EXPECT_EQ(s.model->lastWPM(), 10);
    ASSERT_EQ(s.model->history().size(), 1);
    EXPECT_EQ(s.model->history().first().text, "hello world");
    EXPECT_EQ(s.model->history().first().activeMs, 1000);
    EXPECT_EQ(History::load().size(), 1);
    EXPECT_EQ(s.fakes.engine->sampleCalls, 1);
    EXPECT_FALSE(QFile::exists(s.fakes.recorder->lastFile)); // the recording is gone
}

// A dictation is in the journal, synced, before its text is pasted, and the
// journal is gone once the history and the training log have it.
TEST(DictationModel, JournalHoldsADictationWhileItIsPasted)
{
    Session s(QJsonObject {{"logTraining", true}});
    s.fakes.insertion->gate.closed = true;
    s.press(1);
    s.wait(12.0);
    s.release(1);
    drainEvents();
    ASSERT_EQ(s.fakes.insertion->pasted.size(), 1); // the paste is under way
    const QList<DictationJournal::Pending> pending = DictationJournal::pending();
    ASSERT_EQ(pending.size(), 1);
    ASSERT_TRUE(pending[0].entry && pending[0].record);
    EXPECT_EQ(pending[0].entry->text, "hello world");
    EXPECT_EQ(pending[0].record->value("final").toString(), "hello world");
    EXPECT_EQ(pending[0].record->value("id").toString(), pending[0].id);
    EXPECT_TRUE(History::load().isEmpty());

    s.fakes.insertion->gate.open();
    drainEvents();
    History::flush();
    drainEvents();
    EXPECT_EQ(History::load().size(), 1);
    EXPECT_EQ(s.fakes.vocabulary->log.size(), 1);
    EXPECT_FALSE(QFile::exists(DictationJournal::path()));

    // A history file that cannot be read takes no entry: the journal keeps it.
    const QString aside = DataFolder::file(QStringLiteral("real-history.json"));
    ASSERT_TRUE(QFile::rename(History::path(), aside));
    ASSERT_TRUE(unreadableFiles().front().make(History::path()));
    s.press(1);
    s.wait(12.0);
    s.release(1);
    drainEvents();
    History::flush();
    drainEvents();
    EXPECT_EQ(s.fakes.insertion->pasted.size(), 2);
    EXPECT_EQ(DictationJournal::pending().size(), 1);
    ASSERT_TRUE(removeUnreadable(QStringLiteral("history.json")));
    ASSERT_TRUE(QFile::rename(aside, History::path()));
}

// What a run that ended right after the paste left in the journal reaches
// the history and the training log at the next start, once: a dictation the
// history has already is not added again, a logged record not written again,
// and a line cut short is passed over. A start that cannot read the history
// writes the records and leaves the entries for a later start, also when
// that run's own dictations settle.
TEST(DictationModel, NextStartKeepsWhatTheJournalHolds)
{
    clearDataFolder();
    HistoryEntry kept;
    kept.id = "kept";
    kept.at = 1000;
    kept.text = "already there";
    History::append(kept);
    HistoryEntry lost = kept;
    lost.id = "lost";
    lost.at = 2000;
    lost.text = "pasted, then the app was killed";
    const auto line = [](const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n'; };
    const QJsonObject record {{"id", "lost"}, {"final", lost.text}};
    ASSERT_TRUE(writeDataFile(QStringLiteral("pending_dictations.jsonl"),
        line({{"id", "kept"}, {"entry", History::encode(kept)}, {"record", QJsonObject {{"id", "kept"}}}})
            + line({{"logged", "kept"}})
            + line({{"id", "lost"}, {"entry", History::encode(lost)}, {"record", record}})
            + QByteArray(R"({"id": "torn", "entry": {"te)")));

    const QString aside = DataFolder::file(QStringLiteral("real-history.json"));
    ASSERT_TRUE(QFile::rename(History::path(), aside));
    ASSERT_TRUE(unreadableFiles().front().make(History::path()));
    {
        FakeSession fakes;
        DictationModel model(fakes.services());
        EXPECT_TRUE(model.history().isEmpty());
        ASSERT_EQ(fakes.vocabulary->log.size(), 1);
        EXPECT_EQ(fakes.vocabulary->log[0], record);
        EXPECT_TRUE(QFile::exists(DictationJournal::path()));
        // A dictation of this run that settles leaves the earlier ones there.
        ASSERT_TRUE(DictationJournal::record("fresh", std::nullopt, QJsonObject {{"id", "fresh"}}));
        DictationJournal::noteLogged("fresh");
        DictationJournal::settle("fresh");
        EXPECT_TRUE(QFile::exists(DictationJournal::path()));
    }
    ASSERT_TRUE(removeUnreadable(QStringLiteral("history.json")));
    ASSERT_TRUE(QFile::rename(aside, History::path()));

    FakeSession fakes;
    DictationModel model(fakes.services());
    ASSERT_EQ(model.history().size(), 2);
    EXPECT_EQ(model.history()[0], lost);
    EXPECT_EQ(model.history()[1], kept);
    EXPECT_TRUE(fakes.vocabulary->log.isEmpty());
    EXPECT_FALSE(QFile::exists(DictationJournal::path()));
}

// A run that ended after its training-log write but before the journal
// noted it: the next start finds the record in the log and does not write
// it twice.
TEST(DictationModel, JournalRecordTheLogHasIsNotWrittenAgain)
{
    clearDataFolder();
    const QJsonObject record {{"id", "late"}, {"at", 1.7e12 + 0.5}, {"final", "and/or so"}};
    ASSERT_TRUE(writeDataFile(QStringLiteral("pending_dictations.jsonl"),
        QJsonDocument(QJsonObject {{"id", "late"}, {"record", record}}).toJson(QJsonDocument::Compact) + '\n'));
    TrainingLog::write(record);
    FakeSession fakes;
    DictationModel model(fakes.services());
    EXPECT_TRUE(fakes.vocabulary->log.isEmpty());
    EXPECT_FALSE(QFile::exists(DictationJournal::path()));
}

TEST(DictationModel, NoSpeechAndLostMicrophone)
{
    Session s;
    s.fakes.recorder->speechHeard = {0, 16000};
    s.press(1);
    s.press(1);
    EXPECT_EQ(s.model->status(), "No speech detected");
    EXPECT_EQ(s.fakes.engine->sampleCalls + s.fakes.engine->fileCalls, 0);

    s.fakes.engine->text.clear();
    s.fakes.recorder->speechHeard = {16000, 16000};
    s.press(1);
    s.fakes.recorder->onCaptureLost();
    drainEvents();
    EXPECT_EQ(s.model->status(), QString::fromUtf8("Mic stopped responding \u2014 try another in Settings \u2192 General"));
    EXPECT_TRUE(s.model->history().isEmpty());

    // Nothing heard from a take whose microphone was cut, or is muted:
    // the microphone is named.
    const struct {
        bool cut;
        bool muted;
        const char* status;
    } named[] = {
        {true, false, "Mic was interrupted \u2014 no speech detected"},
        {false, true, "Mic is muted \u2014 no speech detected"},
    };
    for (const auto& c : named) {
        s.fakes.recorder->speechHeard = {0, 16000};
        s.fakes.recorder->cut = c.cut;
        s.fakes.recorder->muted = c.muted;
        s.press(1);
        s.press(1);
        EXPECT_EQ(s.model->status(), QString::fromUtf8(c.status));
    }
}

// A microphone found muted while recording is said (the status line and the
// pill follow `inputMuted`); sound after that takes the notice back.
TEST(DictationModel, MutedMicrophoneIsSaidWhileRecording)
{
    Session s;
    s.fakes.recorder->onInputMuted(true); // not recording: nothing
    EXPECT_FALSE(s.model->inputMuted());

    s.press(1);
    const QString listening = s.model->status();
    s.fakes.recorder->onInputMuted(true);
    EXPECT_TRUE(s.model->inputMuted());
    EXPECT_EQ(s.model->status(), DictationModel::mutedNotice());
    s.fakes.recorder->onInputMuted(false);
    EXPECT_FALSE(s.model->inputMuted());
    EXPECT_EQ(s.model->status(), listening);

    s.fakes.recorder->onInputMuted(true);
    s.press(1); // the recording ends: the next one finds out anew
    EXPECT_FALSE(s.model->inputMuted());
}

TEST(DictationModel, ClipboardOnlyOffersTheText)
{
    Session s(QJsonObject {{"onboarded", true}});
    s.fakes.insertion->how = "clipboard-only";
    s.fakes.insertion->trusted = false;
    s.press(1);
    s.press(1);
    EXPECT_EQ(s.model->pasteFallbackText(), "hello world");
    EXPECT_EQ(s.model->status(), QString::fromUtf8("Accessibility is off \u2014 copied instead"));
    EXPECT_EQ(s.model->session(), DictationModel::SessionKind::idle);
    EXPECT_EQ(s.model->history().size(), 1);
}

// The user refused the desktop's request for the keyboard: no claim that
// accessibility is off or that the text was copied; where to copy it: the
// pill's Copy, or where nothing of ours in the background can set the
// clipboard, Vocelle's window, which is sent to the latest dictation.
TEST(DictationModel, RefusedKeyboardSaysWhatHappened)
{
    for (const bool needsFocus : {false, true}) {
        Session s(QJsonObject {{"onboarded", true}});
        s.fakes.insertion->how = "clipboard-only";
        s.fakes.insertion->trusted = false;
        s.fakes.insertion->refused = true;
        s.fakes.insertion->needsFocus = needsFocus;
        int offered = 0;
        QObject::connect(s.model.get(), &DictationModel::latestOutputOffered, [&] { ++offered; });
        s.press(1);
        s.press(1);
        EXPECT_EQ(s.model->pasteFallbackText(), "hello world");
        EXPECT_EQ(s.model->status(), needsFocus ? QString::fromUtf8("Keyboard not allowed \u2014 copy it in Vocelle")
                                                : QString::fromUtf8("Keyboard not allowed \u2014 copy it"));
        EXPECT_EQ(s.model->history().size(), 1);
        EXPECT_EQ(offered, needsFocus ? 1 : 0);
    }
}

// Where nothing of ours in the background can set the clipboard (GNOME on
// Wayland), a dictation that did not land waits in Vocelle, and the status
// says so.
TEST(DictationModel, TextThatCannotBeOfferedOnTheClipboardWaitsInVocelle)
{
    Session s(QJsonObject {{"onboarded", true}});
    s.fakes.insertion->how = "clipboard-only";
    s.fakes.insertion->needsFocus = true;
    int offered = 0;
    QObject::connect(s.model.get(), &DictationModel::latestOutputOffered, [&] { ++offered; });
    s.press(1);
    s.press(1);
    EXPECT_EQ(s.model->status(), QString::fromUtf8("Couldn't insert \u2014 copy it in Vocelle"));
    EXPECT_EQ(s.model->pasteFallbackText(), "hello world");
    EXPECT_EQ(offered, 1);
}

TEST(DictationModel, AutoStopOnlyEndsARunningDictation)
{
    Session s;
    s.fakes.recorder->onSilence(); // idle: nothing
    EXPECT_EQ(s.fakes.recorder->stops, 0);
    s.press(1);
    s.fakes.recorder->onSilence();
    drainEvents();
    EXPECT_EQ(s.fakes.recorder->stops, 1);
    EXPECT_EQ(s.model->history().size(), 1);
}

TEST(DictationModel, StartFailureAndCancel)
{
    Session s;
    s.fakes.recorder->startSucceeds = false;
    s.press(1);
    EXPECT_EQ(s.model->status(), QString::fromUtf8("Mic error \u2014 check your input device"));
    EXPECT_EQ(s.model->session(), DictationModel::SessionKind::idle);

    s.fakes.recorder->startSucceeds = true;
    s.press(1);
    s.press(2); // Escape
    EXPECT_EQ(s.model->status(), "Cancelled");
    EXPECT_EQ(s.fakes.recorder->stops, 1);
    EXPECT_TRUE(s.fakes.insertion->pasted.isEmpty());
    EXPECT_FALSE(s.fakes.hotKeys->byId(2));
}

// Screens read the published state from QML.
TEST(DictationModel, PublishedStateReadsFromQml)
{
    Session s(QJsonObject {{"cleanupMode", "email"}});
    QQmlEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("dictationModel"), s.model.get());
    auto read = [&](const char* expression) {
        QQmlExpression e(engine.rootContext(), nullptr, QString::fromUtf8(expression));
        return e.evaluate();
    };
    EXPECT_EQ(read("dictationModel.status").toString(), "Ready");
    EXPECT_EQ(read("dictationModel.config.cleanupMode").toString(), "email");
    EXPECT_EQ(read("dictationModel.config.hotKeyCode").toLongLong(), 49);
    EXPECT_TRUE(read("dictationModel.pasteFallbackText === null").toBool());
    EXPECT_EQ(read("dictationModel.history.length").toInt(), 0);
    EXPECT_EQ(read("dictationModel.styleHotKeyDisplay").toString(), "Not set");
}
