#pragma once

// Fakes for the session object's services: a hot-key service the test
// presses keys on, a recorder and an engine the test scripts, and counting
// versions of the stand-ins.

#include "storage/DataFolder.h"
#include "app/DictationServices.h"
#include "app/WindowlessAssistant.h"
#include "insertion/NoInsertion.h"
#include "llm/UnavailableLanguageModel.h"
#include "app/ShellStandIn.h"
#include "vocabulary/NoVocabulary.h"
#include "fakes/TimerWait.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <map>
#include <set>
#include <vector>

struct FakeHotKeys : HotKeyService {
    struct Key {
        quint32 id;
        quint32 code;
        quint32 modifiers;
        Handler handler;
    };
    std::map<quint64, Key> keys;
    std::set<std::pair<quint32, quint32>> taken; // refused (code, modifiers)
    quint64 next = 1;

    quint64 registerKey(quint32 id, quint32 code, quint32 modifiers, Handler handler) override
    {
        if (taken.count({code, modifiers}))
            return 0;
        keys[next] = {id, code, modifiers, std::move(handler)};
        return next++;
    }
    void unregisterKey(quint64 handle) override { keys.erase(handle); }
    bool suspended = false;
    void setSuspended(bool on) override { suspended = on; }

    const Key* byId(quint32 id) const
    {
        const Key* found = nullptr;
        for (const auto& [handle, key] : keys) {
            if (key.id == id)
                found = &key; // the newest
        }
        return found;
    }
    void fire(quint32 id, Event event)
    {
        if (const Key* key = byId(id)) {
            Handler h = key->handler;
            h(event);
        }
    }
    void press(quint32 id) { fire(id, Event::Pressed); }
    void release(quint32 id) { fire(id, Event::Released); }
};

// Holds an asynchronous fake answer until the test opens it.
struct SessionGate {
    bool closed = false;
    QTimer timer;
    SessionGate() { timer.setSingleShot(true); }
    void open() { closed = false; timer.start(0); }
};

inline QCoro::Task<> passGate(SessionGate* gate)
{
    if (gate && gate->closed) {
        auto opened = nextTimeout(&gate->timer); // named: GCC 12 and co_await temporaries
        co_await opened;
    }
}

struct FakeRecorder : DictationRecorder {
    bool startSucceeds = true;
    double startTakes = 0; // seconds the clock moves while starting
    double* clock = nullptr;
    Speech speechHeard {16000, 16000}; // one second of speech
    qint64 samples = 32000;
    float level = 0.1f; // of every sample: speech
    bool makesFile = true;
    int starts = 0;
    int stops = 0;
    QString lastFile;
    std::map<QString, QString> devices; // uid -> name
    int sweeps = 0;

    bool noSpace = false; // a failed start was for want of disk space
    bool outOfSpace() const override { return noSpace; }
    bool start() override
    {
        ++starts;
        if (clock)
            *clock += startTakes;
        return startSucceeds;
    }
    std::optional<QString> stop() override
    {
        ++stops;
        if (!makesFile)
            return std::nullopt;
        lastFile = QDir::tempPath() + QStringLiteral("/vocelle-fake-%1.caf").arg(QCoreApplication::applicationPid());
        QFile f(lastFile);
        if (f.open(QIODevice::WriteOnly))
            f.write("caf");
        return lastFile;
    }
    std::vector<float> snapshot(qint64 from, std::optional<qint64> count) const override
    {
        const qint64 n = count ? *count : std::max<qint64>(0, samples - from);
        return std::vector<float>(size_t(n), level);
    }
    std::vector<float> normalized(const std::vector<float>& s) const override { return s; }
    Speech speech() const override { return speechHeard; }
    bool cut = false;   // the take's capture was cut or moved
    bool muted = false; // the take's microphone is muted
    bool captureInterrupted() const override { return cut; }
    bool inputMuted() const override { return muted; }
    bool truncated = false;
    Stream stream() const override { return {samples, truncated}; }
    void sweepOrphanRecordings() override { ++sweeps; }
    std::optional<QString> connectedDeviceName(const QString& uid) const override
    {
        const auto it = devices.find(uid);
        if (it == devices.end())
            return std::nullopt;
        return it->second;
    }
};

struct FakeEngine : SpeechEngine {
    bool loads = true;
    QString text = QStringLiteral("hello world");
    int fileCalls = 0;
    int sampleCalls = 0;  // final transcriptions of samples
    int previewCalls = 0; // live-preview passes (aggressive)
    QString previewText = QStringLiteral("hello");
    QStringList chunkTexts; // instead of previewText, one for each pass over whole 10-s chunks
    QList<qint64> sampleSizes; // sizes of the final sample transcriptions

    QCoro::Task<bool> load(Progress) override { co_return loads; }
    SessionGate gate; // holds final transcriptions
    QCoro::Task<QString> transcribe(QString, QString) override
    {
        ++fileCalls;
        auto passing = passGate(&gate);
        co_await passing;
        const QString heard = text;
        co_return heard;
    }
    QCoro::Task<QString> transcribe(std::vector<float> samples, bool aggressive, QString) override
    {
        if (aggressive) {
            ++previewCalls;
            // a copy: co_return may move its operand
            QString preview = previewText;
            if (!chunkTexts.isEmpty() && !samples.empty() && samples.size() % 160'000 == 0)
                preview = chunkTexts.takeFirst();
            co_return preview;
        }
        ++sampleCalls;
        sampleSizes.append(qint64(samples.size()));
        auto passing = passGate(&gate);
        co_await passing;
        const QString heard = text;
        co_return heard;
    }
    // What a take still being transcribed when the process ends gives.
    std::optional<QString> textAtTheEnd = QStringLiteral("heard before the end");
    int endCalls = 0;
    std::optional<QString> transcribeNow(const std::vector<float>&, const QString&,
                                         std::chrono::steady_clock::time_point) override
    {
        ++endCalls;
        return textAtTheEnd;
    }
};

struct CountingLanguageModel : UnavailableLanguageModel {
    QStringList prewarmedModes;
    QList<AppStyleRule> rules;
    QList<AppStyleRule> loadAppStyles() override { return rules; }
    void prewarm(const QString& mode, const QString&, const QString&) override { prewarmedModes.append(mode); }
    struct Prefill {
        QString mode;
        QString text;
        AppTone tone;
    };
    QList<Prefill> prefills;
    void prefill(const QString& mode, const QString&, const QString&, const QString& text, AppTone tone) override
    {
        prefills.append({mode, text, tone});
    }

    // Scripted cleanup and translation.
    bool needs = false;
    std::optional<CleanupOutcome> cleaned; // none: the stand-in's answer
    QHash<QString, CleanupOutcome> cleanedFor; // by input, before `cleaned`
    QStringList cleanupInputs;
    std::optional<QString> translation;
    int translations = 0;
    SessionGate gate; // holds cleanups and translations
    bool needsCleanup(const QString&) override { return needs; }
    QCoro::Task<CleanupOutcome> cleanup(QString mode, QString custom, QString spelling, QString text,
        AppTone tone) override
    {
        cleanupInputs.append(text);
        auto passing = passGate(&gate);
        co_await passing;
        if (cleanedFor.contains(text) || cleaned) {
            const CleanupOutcome scripted = cleanedFor.value(text, cleaned.value_or(CleanupOutcome {}));
            co_return scripted;
        }
        QCoro::Task<CleanupOutcome> standIn = UnavailableLanguageModel::cleanup(mode, custom, spelling, text, tone);
        co_return co_await std::move(standIn);
    }
    std::optional<QString> answer;
    bool available = true;
    bool modelAvailable() override { return available; }
    QCoro::Task<std::optional<QString>> ask(QString, QString) override
    {
        auto passing = passGate(&gate);
        co_await passing;
        const std::optional<QString> reply = answer;
        co_return reply;
    }
    QCoro::Task<std::optional<QString>> translate(QString, QString, QString) override
    {
        ++translations;
        auto passing = passGate(&gate);
        co_await passing;
        const std::optional<QString> answer = translation;
        co_return answer;
    }
};

// An edit watcher the test reports a correction through.
struct FakeEditWatcher : InsertionServices::EditWatcher {
    std::function<void(const QString&, const QString&)> onCorrection;
    double seconds = 0;
    bool* stopped = nullptr;
    void start(double s) override { seconds = s; }
    void stop() override
    {
        if (stopped)
            *stopped = true;
    }
};

struct FakeInsertion : NoInsertion {
    bool trusted = true;
    bool refused = false; // the user refused the desktop's keyboard request
    QString how = QStringLiteral("system-events");
    std::optional<QString> holder;
    int trustRequests = 0;
    int problemQueries = 0;
    int holderQueries = 0;
    QStringList pasted;
    QList<std::optional<RunningApp>> targets;
    SessionGate gate;
    std::optional<LearnContext> learn;
    std::shared_ptr<LateLanding> late; // handed out with the next outcome
    bool keptOnClipboard = false;      // the text stays on the clipboard too
    FakeEditWatcher* watcher = nullptr; // the newest one made
    int watchersMade = 0;
    bool watcherStopped = false;
    QString selection;

    QString selectedText(const std::optional<RunningApp>&) override { return selection; }
    bool keyboardRefused() override { return refused; }
    bool needsFocus = false; // only a focused window of ours sets the clipboard
    bool clipboardNeedsFocus() override { return needsFocus; }
    QCoro::Task<PasteOutcome> paste(QString text, std::optional<RunningApp> target) override
    {
        pasted.append(text);
        targets.append(target);
        auto passing = passGate(&gate);
        co_await passing;
        co_return PasteOutcome {how, learn, late, keptOnClipboard};
    }
    std::unique_ptr<EditWatcher> makeEditWatcher(const LearnContext&,
        std::function<void(const QString&, const QString&)> onCorrection) override
    {
        auto w = std::make_unique<FakeEditWatcher>();
        w->onCorrection = std::move(onCorrection);
        w->stopped = &watcherStopped;
        watcher = w.get();
        ++watchersMade;
        return w;
    }
    bool accessibilityTrusted() override { return trusted; }
    void requestAccessibilityTrust() override { ++trustRequests; }
    int enhancedRequests = 0;
    void enableEnhancedAccessibility(const std::optional<RunningApp>&) override { ++enhancedRequests; }
    MicAuthorization microphone = MicAuthorization::authorized;
    MicAuthorization microphoneAuthorization() override { return microphone; }
    QList<PermissionProblem> problems(bool t, MicAuthorization m) override
    {
        ++problemQueries;
        return NoInsertion::problems(t, m);
    }
    std::optional<QString> secureInputHolder() override
    {
        ++holderQueries;
        return holder;
    }
};

struct FakeShell : ShellStandIn {
    std::optional<double> crashLookupSince;
    std::optional<QString> latest;
    int feedChecks = 0;
    bool configured = false;
    int hudShows = 0;
    bool hudShown = false; // shown, and not hidden since

    void showHud() override
    {
        ++hudShows;
        hudShown = true;
    }
    void hideHud() override { hudShown = false; }

    bool updaterConfigured() const override { return configured; }
    std::optional<QString> crash; // the report found after the last launch
    std::optional<QString> recentCrashReport(double since) override
    {
        crashLookupSince = since;
        return crash;
    }
    ReleaseFeedAnswer::Problem feedProblem = ReleaseFeedAnswer::Problem::none;
    SessionGate gate; // holds release-feed answers
    QCoro::Task<ReleaseFeedAnswer> readReleaseFeed(bool) override
    {
        ++feedChecks;
        auto passing = passGate(&gate);
        co_await passing;
        co_return ReleaseFeedAnswer {feedProblem == ReleaseFeedAnswer::Problem::none ? latest : std::nullopt,
                                     feedProblem};
    }
};

struct FakeSessionDesktop : SessionDesktop {
    std::optional<RunningApp> front;
    quint64 modifiers = 0;
    int returns = 0;
    QStringList cues;
    std::optional<double> cueSeconds = 0.1;
    std::optional<MediaControl::DuckedVolume> duckable = MediaControl::DuckedVolume {1, 0.8f};
    QList<float> restored;
    int pauses = 0;
    int resumes = 0;
    int leftoverUndos = 0;

    QList<RunningApp> activated;
    QStringList copied;
    std::function<void(const RunningApp&)> onActivated;
    std::optional<RunningApp> frontmostApp() override { return front; }
    void watchActivations(std::function<void(const RunningApp&)> callback) override { onActivated = std::move(callback); }
    bool activate(const RunningApp& app) override
    {
        activated.append(app);
        return true;
    }
    bool copyHolds = true; // whether the clipboard takes what is copied
    bool copy(const QString& text) override
    {
        copied.append(text);
        return copyHolds;
    }
    quint64 heldModifierFlags() override { return modifiers; }
    void pressReturn() override { ++returns; }
    std::optional<double> playCue(const QString& name, double) override
    {
        cues.append(name);
        return cueSeconds;
    }
    std::optional<MediaControl::DuckedVolume> duckVolume(float) override { return duckable; }
    void restoreVolume(const MediaControl::DuckedVolume& d) override { restored.append(d.volume); }
    void pauseOthersAsync(std::function<void(MediaControl::QuietState)> completion) override
    {
        ++pauses;
        completion(MediaControl::QuietState {});
    }
    void resumeOthersAsync(MediaControl::QuietState) override { ++resumes; }
    int resumesNow = 0;
    void resumeOthersNow() override { ++resumesNow; }
    void undoLeftoverQuieting() override { ++leftoverUndos; }
    bool sessionBusUp = true;
    bool sessionBus() override { return sessionBusUp; }
};

// Vocabulary with a scripted correction verdict; remembers what it was told.
struct FakeVocabulary : NoVocabulary {
    std::optional<Correction> span;
    LearnVerdict verdict = LearnVerdict::ignore;
    QList<QJsonObject> log;
    QStringList added;
    QStringList used;
    std::optional<Correction> correctionSpan(const QString&, const QString&) override { return span; }
    LearnVerdict learnVerdict(const QString&, const QString&) override { return verdict; }
    QList<VocabTerm> add(const QString& term, const QStringList&, const QString& source) override
    {
        added.append(term + QLatin1Char('/') + source);
        return {};
    }
    void recordUsage(const QStringList& names) override { used += names; }
    bool onDisk = false; // records go to the real log file too, which may not take them
    bool writeTrainingLog(const QJsonObject& record) override
    {
        if (onDisk && !NoVocabulary::writeTrainingLog(record))
            return false;
        log.append(record);
        return true;
    }
    std::optional<Correction> learned; // what an edit teaches
    std::optional<Correction> learnIfTranscriptionFix(const QString&, const QString&) override { return learned; }
};

// Assistant windows whose dictate buttons the test presses.
struct FakeAssistant : WindowlessAssistant {
    std::function<void()> chatButton;
    std::function<void()> brainstormButton;
    void setOnChatDictate(std::function<void()> action) override { chatButton = std::move(action); }
    void setOnBrainstormDictate(std::function<void()> action) override { brainstormButton = std::move(action); }
    // The user closing each window.
    std::function<void()> chatClosed;
    std::function<void()> brainstormClosed;
    void setOnChatClosed(std::function<void()> action) override { chatClosed = std::move(action); }
    void setOnBrainstormClosed(std::function<void()> action) override { brainstormClosed = std::move(action); }
    QStringList chats; // model prompts of the opened chats
    void openSeededChat(const QString&, const QString& prompt, const QString&, bool) override { chats.append(prompt); }
    int emptyChatsOpened = 0;
    int brainstormsOpened = 0;
    void openEmptyChat() override { ++emptyChatsOpened; }
    void openBrainstorm() override { ++brainstormsOpened; }
};

struct FakeStats : StatsService {
    qint64 wpm = 0;
    qint64 effectiveWPM(const QList<HistoryEntry>&) override { return wpm; }
};

struct FakeSession;
inline QCoro::Task<> fakeSleep(FakeSession* session, int ms);

// Services made of fakes, with handles the test keeps.
struct FakeSession {
    double clock = 100.0;
    double wallMs = 1.7e12;
    std::shared_ptr<FakeHotKeys> hotKeys = std::make_shared<FakeHotKeys>();
    FakeRecorder* recorder = nullptr;
    std::shared_ptr<FakeEngine> engine = std::make_shared<FakeEngine>();
    std::shared_ptr<CountingLanguageModel> llm = std::make_shared<CountingLanguageModel>();
    std::shared_ptr<FakeInsertion> insertion = std::make_shared<FakeInsertion>();
    std::shared_ptr<FakeShell> shell = std::make_shared<FakeShell>();
    std::shared_ptr<FakeSessionDesktop> desktop = std::make_shared<FakeSessionDesktop>();
    std::shared_ptr<FakeVocabulary> vocabulary = std::make_shared<FakeVocabulary>();
    std::shared_ptr<FakeAssistant> assistant = std::make_shared<FakeAssistant>();
    std::shared_ptr<FakeStats> stats = std::make_shared<FakeStats>();
    std::unique_ptr<FakeRecorder> ownRecorder = std::make_unique<FakeRecorder>();

    QList<int> sleeps; // every wait the session asked for, in ms
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    ~FakeSession() { *alive = false; }

    FakeSession() { recorder = ownRecorder.get(); recorder->clock = &clock; }

    DictationServices services()
    {
        DictationServices s;
        s.monotonicSeconds = [this] { return clock; };
        s.epochMs = [this] { return wallMs; };
        s.sleep = [this](int ms) { return fakeSleep(this, ms); };
        s.hotKeys = hotKeys;
        s.recorder = std::move(ownRecorder);
        s.makeEngine = [this](const QString&) { return engine; };
        s.languageModel = llm;
        s.insertion = insertion;
        s.desktop = desktop;
        s.vocabulary = vocabulary;
        s.shell = shell;
        s.assistant = assistant;
        s.stats = stats;
        s.wantsLists = [](const QString&, const QString&) { return false; };
        return s;
    }
};

// A wait ends once the test has moved the clock past its deadline.
inline QCoro::Task<> fakeSleep(FakeSession* session, int ms)
{
    session->sleeps.append(ms);
    const double deadline = session->clock + ms / 1000.0;
    const std::shared_ptr<bool> alive = session->alive;
    do {
        auto pause = QCoro::sleepFor(std::chrono::milliseconds(0)); // named: GCC 12 and co_await temporaries
        co_await pause;
    } while (*alive && session->clock < deadline);
}

// Runs posted main-thread work (key actions, finished tasks).
inline void drainEvents()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// A clean data folder for each test.
inline void clearDataFolder()
{
    QDir(DataFolder::path()).removeRecursively();
}

// Writes a file of the data folder as a user's editor would.
inline bool writeDataFile(const QString& name, const QByteArray& bytes)
{
    QFile f(DataFolder::file(name));
    if (!DataFolder::ensure() || !f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

inline QByteArray readDataFile(const QString& name)
{
    QFile f(DataFolder::file(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Files the stores moved aside as "<name>.bad-<epoch ms>".
inline QStringList movedAside(const QString& name)
{
    return QDir(DataFolder::path()).entryList({name + QStringLiteral(".bad-*")}, QDir::Files);
}

// Ways a data file can be there and still not be readable (also by root):
// opening it fails, or reading it does.
struct UnreadableFile {
    const char* how;
    bool (*make)(const QString& path);
};

inline const std::vector<UnreadableFile>& unreadableFiles()
{
    static const std::vector<UnreadableFile> ways {
        {"a folder in its place (reading fails)", [](const QString& p) { return QDir().mkdir(p); }},
        {"a symlink loop (opening fails)", [](const QString& p) { return QFile::link(p, p); }},
        {"an I/O error", [](const QString& p) { return QFile::link(QStringLiteral("/proc/self/mem"), p); }},
    };
    return ways;
}

// Puts the obstacle back out of the way; true when `name` is exactly as it
// was made (not moved, renamed or replaced).
inline bool removeUnreadable(const QString& name)
{
    const QString path = DataFolder::file(name);
    const QFileInfo info(path);
    const bool kept = info.isSymLink() || info.isDir();
    const bool nothingAside = QDir(DataFolder::path())
                                  .entryList({name + QStringLiteral(".*")}, QDir::AllEntries | QDir::System | QDir::Hidden)
                                  .isEmpty();
    if (info.isDir() && !info.isSymLink())
        QDir().rmdir(path);
    else
        QFile::remove(path);
    return kept && nothingAside;
}
