// An ordinary dictation from the start of the recording to the inserted
// text: cues, quieting other audio, the live preview, the transcription,
// the cleanup, the transforms, translation and the insertion.
#include "app/DictationModel.h"

#include "app/A11yAnnounce.h"
#include "app/AutoSubmit.h"
#include "app/DictationTransforms.h"
#include "storage/DictationJournal.h"
#include "storage/History.h"
#include "app/TakeTranscription.h"
#include "audio/SilenceDetector.h"
#include "text/RestartRepair.h"
#include "text/Snippets.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroTask>
#include <QFile>
#include <QJsonObject>
#include <QPointer>
#include <QPromise>
#include <QScopeGuard>
#include <QUuid>

#include <cmath>
#include <utility>

namespace {

constexpr int previewIntervalMs = 850;
constexpr qint64 previewMinPending = 12'000;
constexpr qint64 freezeAbovePending = 400'000;
constexpr qint64 freezeChunk = 160'000;

// The stretch of a long take the live preview fixes next, from the fixed
// point: one chunk. A chunk with speech in it heard as nothing (most often
// one that starts in the middle of a word) is not fixed as silence: it is
// tried again together with the next chunk, once that has come, up to three
// chunks; after that the rest of the take is left to the final
// transcription, which keeps the text in order.
struct FreezeSpan {
    static constexpr qint64 most = 3 * freezeChunk;
    qint64 samples = freezeChunk;
    bool gaveUp = false;

    // Whether to fix it now: when more than 15 s of pending audio would be
    // left after it, as after one chunk fixed above 25 s.
    bool due(qint64 pending) const { return !gaveUp && pending - samples > freezeAbovePending - freezeChunk; }
    // The samples fixed by what the span was heard as (0: none yet).
    qint64 heard(const QString& text, bool speech)
    {
        if (!text.isEmpty() || !speech)
            return std::exchange(samples, freezeChunk);
        if (samples >= most)
            gaveUp = true;
        else
            samples += freezeChunk;
        return 0;
    }
};

// Rounds to the nearest integer, halves away from zero; 0 for unusable values.
qint64 roundedMs(double ms)
{
    const double r = std::round(ms);
    if (!std::isfinite(r) || r >= 9.2e18 || r <= -9.2e18)
        return 0;
    return qint64(r);
}

QString joinedNonEmpty(const QString& a, const QString& b)
{
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    return a + QLatin1Char(' ') + b;
}

// A live-preview pass over the stream from `from`: after fixed text it may
// begin in the middle of a word.
QCoro::Task<std::optional<QString>> previewFrom(SpeechEngine& engine, std::vector<float> samples, qint64 from)
{
    return from > 0 ? engine.previewRest(std::move(samples), QString()) : engine.preview(std::move(samples), QString());
}

// Says a dictation's processing is over, however it ended: the next one
// may land.
struct LandingDone {
    std::shared_ptr<QPromise<void>> promise;
    ~LandingDone() { promise->finish(); }
};

// What the processing made of a take, for the history and the training log.
struct Processed {
    QString raw;
    QString repaired;
    QString finalText;
    QString style;
    double transcribeSeconds = 0;
    double cleanupSeconds = 0;
    std::optional<QString> audio;
    LanguageModelServices::CleanupOutcome cleanup;
};

struct Capture {
    QString reason;
    bool interrupted = false; // the capture was cut, or moved to another device
    bool muted = false;       // the microphone was muted, and nothing came since
    double speakMs = 0;
    double speechMs = 0;
    std::optional<RunningApp> app;
    QString appName;
    bool translateNow = false;
    bool autoSubmit = false;
    QString file;
    QString id;
    QString frozenText;
    qint64 frozenSamples = 0;
    bool truncated = false;
    QList<VocabularyServices::VocabTerm> vocabulary;
    QString bias;
    QList<Snippet> snippets;
};

// The history entry and the training-log record of a finished dictation
// inserted at `at`, each only where that store is switched on.
struct Kept {
    std::optional<HistoryEntry> entry;
    std::optional<QJsonObject> record;
};

Kept kept(const Config& config, const Capture& c, const Processed& p, double at)
{
    Kept out;
    if (config.saveHistory) {
        HistoryEntry entry;
        entry.id = c.id;
        entry.at = at;
        entry.raw = p.raw;
        entry.text = p.finalText;
        entry.words = DictationModel::wordCount(p.finalText);
        entry.speakMs = c.speakMs;
        entry.procMs = p.transcribeSeconds * 1000.0 + p.cleanupSeconds * 1000.0;
        entry.activeMs = c.speechMs;
        entry.app = c.appName;
        out.entry = entry;
    }
    if (config.logTraining) {
        QJsonObject record {
            {QStringLiteral("id"), c.id},
            {QStringLiteral("at"), at},
            {QStringLiteral("model"), config.whisperModel},
            {QStringLiteral("cleanupMode"), p.style},
            {QStringLiteral("raw"), p.raw},
            {QStringLiteral("final"), p.finalText},
            {QStringLiteral("words"), DictationModel::wordCount(p.finalText)},
            {QStringLiteral("speakMs"), roundedMs(c.speakMs)},
            {QStringLiteral("transcribeMs"), roundedMs(p.transcribeSeconds * 1000.0)},
            {QStringLiteral("cleanupMs"), roundedMs(p.cleanupSeconds * 1000.0)},
        };
        if (p.audio)
            record.insert(QStringLiteral("audio"), *p.audio);
        if (p.cleanup.guarded)
            record.insert(QStringLiteral("guarded"), true);
        if (!p.cleanup.verdict.isEmpty())
            record.insert(QStringLiteral("cleanup"), p.cleanup.verdict);
        if (p.cleanup.rejected)
            record.insert(QStringLiteral("rejected"), *p.cleanup.rejected);
        if (p.repaired != p.raw)
            record.insert(QStringLiteral("repaired"), p.repaired);
        if (!c.reason.isEmpty())
            record.insert(QStringLiteral("stop"), c.reason);
        out.record = record;
    }
    return out;
}

// What the recorder says of the take it records, read before it stops.
void measure(Capture& c, const DictationRecorder& recorder, double now, std::optional<double> recStart)
{
    c.speakMs = recStart ? (now - *recStart) * 1000.0 : 0;
    const DictationRecorder::Speech speech = recorder.speech();
    c.speechMs = speech.sampleRate > 0 ? double(speech.speechFrames) / speech.sampleRate * 1000.0 : 0;
    c.interrupted = recorder.captureInterrupted();
    c.muted = recorder.inputMuted();
}

// What the processing needs of a take whose recording is in `file`.
void describe(Capture& c, const QString& file, const DictationRecorder& recorder, VocabularyServices& vocabulary,
              const QStringList& wordPacks)
{
    c.file = file;
    c.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    c.truncated = recorder.stream().truncated;
    c.vocabulary = vocabulary.mergedWithPacks(vocabulary.load(), wordPacks);
    c.bias = vocabulary.promptBias(vocabulary.load(), 48);
}

} // namespace

// A take being processed that the journal does not hold yet.
struct DictationModel::TakeInFlight {
    TakeInFlight(const Capture& c, DictationRecorder& recorder, std::shared_ptr<SpeechEngine> engine,
                 std::shared_ptr<bool> cancelled)
        : capture(c)
        , engine(std::move(engine))
        , cancelled(std::move(cancelled))
    {
        take.file = c.file;
        take.frozenText = c.frozenText;
        take.truncated = c.truncated;
        if (!c.truncated && c.speechMs > 0)
            take.tail = recorder.normalized(recorder.snapshot(c.frozenSamples, std::nullopt));
        take.bias = c.bias;
    }
    Capture capture;
    TakeTranscription::Take take;
    std::shared_ptr<SpeechEngine> engine;
    std::shared_ptr<bool> cancelled;
    std::optional<QString> raw; // once transcribed
    double transcribeSeconds = 0;
    std::optional<QString> audio; // the recording, kept for training
    std::optional<Kept> kept;   // its final words, which the journal did not take
};

void DictationModel::takeLanded(const QString& id)
{
    inFlight_.erase(id);
}

// A dictation still listening as the process ends stops here and joins the
// takes being processed: what was said so far is kept. The desktop is not
// asked for the application in front, as its display may be gone.
void DictationModel::endListeningAtExit()
{
    if (!isRecording_ || session_ != SessionKind::dictation)
        return;
    Capture c;
    c.reason = QStringLiteral("quit");
    setIsRecording(false);
    stopStreamLoop();
    measure(c, *services_.recorder, services_.monotonicSeconds(), recStart_);
    c.app = lastExternalApp_;
    if (c.app)
        c.appName = !c.app->name.isEmpty() ? c.app->name : c.app->appId;
    const std::optional<QString> file = services_.recorder->stop();
    setSession(SessionKind::idle);
    if (!file)
        return;
    describe(c, *file, *services_.recorder, *services_.vocabulary, config_.wordPacks);
    c.frozenText = frozenText_;
    c.frozenSamples = frozenSamples_;
    inFlight_[c.id] = std::make_shared<TakeInFlight>(c, *services_.recorder, engine(), std::make_shared<bool>(false));
}

void DictationModel::keepTakesInFlight(std::chrono::steady_clock::time_point deadline, Leaving& left)
{
    endListeningAtExit();
    const auto takes = std::exchange(inFlight_, {});
    for (const auto& [id, t] : takes) {
        if (*t->cancelled)
            continue;
        Kept keep;
        if (t->kept) {
            keep = *t->kept;
        } else {
            // No cleanup now: the words as heard, which History can clean
            // up again later.
            std::optional<QString> raw = t->raw;
            if (!raw && t->capture.speechMs > 0) {
                const auto heardFrom = std::chrono::steady_clock::now();
                raw = TakeTranscription::transcribeNow(*t->engine, t->take, deadline);
                t->transcribeSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - heardFrom).count();
            }
            if (!raw) {
                if (t->capture.speechMs > 0)
                    ++left.lost; // not transcribed in time
                continue;
            }
            if (raw->isEmpty())
                continue;
            Processed p;
            p.raw = p.repaired = p.finalText = *raw;
            p.audio = t->audio;
            if (!t->raw) {
                const bool keepAudio = config_.logTraining && config_.keepTrainingAudio;
                p.audio = services_.vocabulary->retainAudio(t->capture.file, t->capture.id, keepAudio);
            }
            const std::optional<RunningApp>& app = t->capture.app;
            p.style = cleanupStyleFor(app && !app->appId.isEmpty() ? std::optional<QString>(app->appId) : std::nullopt);
            p.transcribeSeconds = t->transcribeSeconds;
            p.cleanup.verdict = QStringLiteral("skipped: Vocelle ended first");
            keep = kept(config_, t->capture, p, services_.epochMs());
        }
        if (!keep.entry && !keep.record)
            continue;
        unsaved_.append({id, keep.entry, keep.record, DictationJournal::record(id, keep.entry, keep.record)});
    }
}

void DictationModel::endQuietingAtExit()
{
    if (duckedVolume_)
        services_.desktop->restoreVolume(*duckedVolume_);
    duckedVolume_.reset();
    ++duckGeneration_;
    // The muting on show, and one whose answer is still on its way.
    quieted_.reset();
    services_.desktop->resumeOthersNow();
}

// What records besides a dictation (an Ask, a chat message, a practice
// take) is not kept; its microphone closes all the same.
void DictationModel::endRecordingAtExit()
{
    if (!isRecording_)
        return;
    setIsRecording(false);
    stopStreamLoop();
    if (const std::optional<QString> file = services_.recorder->stop())
        QFile::remove(*file);
    setSession(SessionKind::idle);
}

bool DictationModel::takeUnderWay() const
{
    return session_ != SessionKind::idle || isRecording_ || busy_ || pasteFallbackText_
        || !heldFallbacks_.isEmpty() || !lastLanding_.isFinished() || chatFinals_ > 0 || brainstormFinals_ > 0;
}

bool DictationModel::afterTakes(std::function<void()> then)
{
    if (!takeUnderWay())
        return false;
    const bool watching = bool(afterTakes_);
    afterTakes_ = std::move(then);
    if (watching)
        return true;
    [](QPointer<DictationModel> self) -> QCoro::Task<> {
        while (self && self->takeUnderWay()) {
            QCoro::Task<> wait = self->services_.sleep(100);
            co_await std::move(wait);
        }
        if (self) {
            if (const std::function<void()> then = std::exchange(self->afterTakes_, {}))
                then();
        }
    }(QPointer<DictationModel>(this));
    return true;
}

// ---- starting and running a recording -------------------------------------

void DictationModel::beginRecording()
{
    if (refuseWithoutModel())
        return;
    // The desktop has no prompt for the microphone: an undecided state counts as allowed.
    const auto mic = services_.insertion->microphoneAuthorization();
    if (mic == InsertionServices::MicAuthorization::denied || mic == InsertionServices::MicAuthorization::restricted) {
        micAccessMissing();
        return;
    }
    DictationRecorder& recorder = *services_.recorder;
    recorder.autoStop = config_.autoStopOnSilence;
    recorder.silenceStopSeconds = double(config_.silenceStopMs) / 1000.0;
    recorder.inputDeviceUID = config_.inputDeviceUID;
    recorder.inputDeviceName = config_.inputDeviceName;
    const std::optional<RunningApp> front = services_.desktop->frontmostApp();
    // Here that switches the desktop's accessibility on for every program:
    // not after the user declined it (the permission rows say it is off).
    if (config_.autoLearnEdits && !config_.accessibilitySkipped)
        services_.insertion->enableEnhancedAccessibility(front);
    if (config_.perAppStyles)
        prewarmCleanup(front && !front->appId.isEmpty() ? std::optional<QString>(front->appId) : std::nullopt);
    if (!recorder.start()) {
        services_.shell->showHud();
        finish(recorderStartProblem());
        return;
    }
    setIsRecording(true);
    setSession(SessionKind::dictation);
    setStatus(QStringLiteral("Listening\u2026"));
    A11yAnnounce::say(QStringLiteral("Recording"), false);
    setPartial(QString());
    setInputLevel(0);
    frozenText_.clear();
    frozenSamples_ = 0;
    dismissPasteFallback();
    dismissLearnPrompt();
    startListening();
}

QString DictationModel::recorderStartProblem() const
{
    if (services_.recorder->outOfSpace())
        return QStringLiteral("Disk full \u2014 free up space to dictate");
    return QStringLiteral("Mic error \u2014 check your input device");
}

void DictationModel::startListening()
{
    recStart_ = services_.monotonicSeconds();
    cancelReset();
    playCue(QStringLiteral("Tink"));
    if (config_.muteWhileDictating)
        startDuck();
    services_.shell->showHud();
    services_.shell->setHudClickable(true);
    startStreamLoop();
    cancelHotKey_ = makeCancelKey([this] { cancel(); });
}

void DictationModel::playCue(const QString& name)
{
    if (!config_.soundCues)
        return;
    constexpr double volume = 0.35;
    if (const auto seconds = services_.desktop->playCue(name, volume))
        cueEndsAt_ = services_.monotonicSeconds() + std::min(*seconds, 0.6);
}

void DictationModel::startDuck()
{
    const quint64 generation = ++duckGeneration_;
    const double delay = std::max(0.0, cueEndsAt_ - services_.monotonicSeconds());
    if (delay <= 0) {
        applyDuck(generation);
        return;
    }
    // Quiet other audio once the start cue has sounded.
    [](QPointer<DictationModel> self, quint64 generation, int ms) -> QCoro::Task<> {
        QCoro::Task<> wait = self->services_.sleep(ms);
        co_await std::move(wait);
        if (self && self->duckGeneration_ == generation)
            self->applyDuck(generation);
    }(QPointer<DictationModel>(this), generation, int(std::lround(delay * 1000)));
}

void DictationModel::applyDuck(quint64 generation)
{
    duckedVolume_ = services_.desktop->duckVolume(0.2f);
    if (duckedVolume_)
        return;
    QPointer<DictationModel> self(this);
    services_.desktop->pauseOthersAsync([self, generation](MediaControl::QuietState state) {
        if (!state.muted)
            return;
        QMetaObject::invokeMethod(
            qApp,
            [self, generation, state] {
                if (self && self->duckGeneration_ == generation)
                    self->quieted_ = state;
                else if (self)
                    self->services_.desktop->resumeOthersAsync(state);
                else
                    MediaControl::resumeOthersAsync(state);
            },
            Qt::QueuedConnection);
    });
}

void DictationModel::endQuieting()
{
    if (duckedVolume_)
        services_.desktop->restoreVolume(*duckedVolume_);
    duckedVolume_.reset();
    ++duckGeneration_;
    if (quieted_) {
        const MediaControl::QuietState state = *quieted_;
        quieted_.reset();
        services_.desktop->resumeOthersAsync(state);
    }
}

void DictationModel::startStreamLoop()
{
    stopStreamLoop();
    auto cancelled = std::make_shared<bool>(false);
    streamCancelled_ = cancelled;
    [](QPointer<DictationModel> self, std::shared_ptr<bool> cancelled) -> QCoro::Task<> {
        const auto running = [&] { return self && !*cancelled && self->isRecording_; };
        FreezeSpan span;
        while (running()) {
            QCoro::Task<> wait = self->services_.sleep(previewIntervalMs);
            co_await std::move(wait);
            if (!running())
                co_return;
            DictationModel& m = *self;
            const qint64 pending = m.services_.recorder->stream().count - m.frozenSamples_;
            if (pending < previewMinPending)
                continue;
            std::shared_ptr<SpeechEngine> engine = m.engine();
            // A pass that gave way to other model work (an answer being
            // written) heard nothing yet: its chunk stays unfixed and is
            // tried again at the next turn.
            if (span.due(pending)) {
                std::vector<float> chunk = m.services_.recorder->snapshot(m.frozenSamples_, span.samples);
                const bool speech = SilenceDetector::holdsSpeech(chunk);
                QCoro::Task<std::optional<QString>> chunkHeard = previewFrom(*engine, std::move(chunk), m.frozenSamples_);
                const std::optional<QString> text = co_await std::move(chunkHeard);
                if (!running())
                    co_return;
                if (!text)
                    continue;
                if (const qint64 fixed = span.heard(*text, speech)) {
                    self->frozenText_ = joinedNonEmpty(self->frozenText_, *text);
                    self->frozenSamples_ += fixed;
                }
            }
            std::vector<float> tail = self->services_.recorder->snapshot(self->frozenSamples_, std::nullopt);
            QCoro::Task<std::optional<QString>> tailHeard
                = previewFrom(*engine, std::move(tail), self->frozenSamples_);
            const std::optional<QString> preview = co_await std::move(tailHeard);
            if (!running())
                co_return;
            if (!preview)
                continue;
            const QString joined = joinedNonEmpty(self->frozenText_, *preview);
            if (!joined.isEmpty()) {
                self->publishPreview(joined);
                self->prefillCleanup(joined);
            }
        }
    }(QPointer<DictationModel>(this), cancelled);
}

void DictationModel::stopStreamLoop()
{
    if (streamCancelled_)
        *streamCancelled_ = true;
    streamCancelled_.reset();
}

void DictationModel::publishPreview(const QString& joined)
{
    switch (session_) {
    case SessionKind::brainstorm:
    case SessionKind::chat:
        setWindowText(session_, windowTakes(session_).base(windowTake(session_)) + joined);
        break;
    default:
        setPartial(joined);
        break;
    }
}

// The cleanup the preview's text would get, evaluated while the speaker goes
// on: at the stop only the part of the final transcript that differs is left.
void DictationModel::prefillCleanup(const QString& preview)
{
    if (session_ != SessionKind::dictation)
        return;
    LanguageModelServices& llm = *services_.languageModel;
    const std::optional<RunningApp> app = services_.desktop->frontmostApp();
    const std::optional<QString> bundleID
        = app && !app->appId.isEmpty() ? std::optional<QString>(app->appId) : std::nullopt;
    const QString style = cleanupStyleFor(bundleID);
    if (style == QLatin1String("raw"))
        return;
    const AppTone tone = config_.contextTone ? llm.tone(bundleID) : AppTone::Neutral;
    const LanguageModelServices::ResolvedStyle resolved = llm.resolve(style, config_.customCleanupPrompt);
    llm.prefill(resolved.mode, resolved.custom, config_.spellingVariant, RestartRepair::apply(preview), tone);
}

double DictationModel::thinkingEstimateSec() const
{
    const double estimate = lastCleanupMs_ > 0 ? std::min(lastCleanupMs_ / 1000.0, 8.0) : 3.0;
    return std::max(estimate, 0.8);
}

void DictationModel::micAccessMissing()
{
    services_.shell->showHud();
    finish(QStringLiteral("Vocelle needs mic access \u2014 check your sound settings"));
}

// ---- processing a dictation -----------------------------------------------

OutputFormat::Options DictationModel::outputFormatOptions() const
{
    OutputFormat::Options options;
    options.lowercaseFirst = config_.lowercaseFirst;
    options.noTrailingPeriod = config_.noTrailingPeriod;
    if (config_.lowercaseFirst) {
        VocabularyServices& vocabulary = *services_.vocabulary;
        QStringList terms;
        for (const auto& t : vocabulary.mergedWithPacks(vocabulary.load(), config_.wordPacks))
            terms.append(t.term);
        options.properNouns = OutputFormat::Options::properNounsFrom(terms);
    }
    return options;
}

void DictationModel::endAndProcess()
{
    Capture c;
    c.reason = stopReason_;
    stopReason_.clear();
    setIsRecording(false);
    stopStreamLoop();
    endQuieting();
    playCue(QStringLiteral("Pop"));
    measure(c, *services_.recorder, services_.monotonicSeconds(), recStart_);
    c.app = services_.desktop->frontmostApp();
    if (c.app)
        c.appName = !c.app->name.isEmpty() ? c.app->name : c.app->appId;
    c.translateNow = forceTranslate_;
    forceTranslate_ = false;
    const quint64 held = services_.desktop->heldModifierFlags();
    const QString& submit = config_.autoSubmitModifier;
    const bool clash = AutoSubmit::clashes(submit, dictationHotKeyModifiers());
    if (submit == QLatin1String("shift"))
        c.autoSubmit = !clash && (held & SessionDesktop::shiftFlag);
    else if (submit == QLatin1String("option"))
        c.autoSubmit = !clash && (held & SessionDesktop::optionFlag);
    const std::optional<QString> file = services_.recorder->stop();
    if (!file) {
        endWithoutRecording();
        return;
    }
    setBusy(true);
    setStatus(QStringLiteral("Transcribing\u2026"));
    A11yAnnounce::say(QStringLiteral("Transcribing"), false);
    describe(c, *file, *services_.recorder, *services_.vocabulary, config_.wordPacks);
    c.frozenText = frozenText_;
    c.frozenSamples = frozenSamples_;
    c.snippets = Snippets::load();

    auto cancelled = std::make_shared<bool>(false);
    processingCancelled_ = cancelled;
    // Kept in view until the journal has it, for a process that ends first.
    auto flight = std::make_shared<TakeInFlight>(c, *services_.recorder, engine(), cancelled);
    inFlight_[c.id] = flight;
    // Dictations land in the order they were spoken: this one after the one
    // before it, which may still be processed behind this recording.
    auto landed = std::make_shared<QPromise<void>>();
    landed->start();
    QFuture<void> before = std::exchange(lastLanding_, landed->future());
    // The processing runs on the main thread and stops quietly when it was
    // cancelled or the session object is gone. Once a new recording started
    // over it, it is no longer the session's: it says nothing and ends
    // nothing, but still lands its text.
    [](QPointer<DictationModel> self, Capture c, std::shared_ptr<bool> cancelled,
        std::shared_ptr<TakeInFlight> flight, std::shared_ptr<QPromise<void>> landed,
        QFuture<void> before) -> QCoro::Task<> {
        const LandingDone landing {std::move(landed)};
        const auto stillInFlight = qScopeGuard([self, id = c.id] {
            if (self)
                self->takeLanded(id);
        });
        const auto current = [&] { return self && self->processingCancelled_ == cancelled; };
        const double t0 = self->services_.monotonicSeconds();
        QString raw;
        if (c.speechMs > 0) {
            QCoro::Task<QString> heard = TakeTranscription::transcribe(flight->engine, flight->take);
            raw = co_await std::move(heard);
        }
        if (!self) {
            QFile::remove(c.file);
            co_return;
        }
        const double transcribeSeconds = self->services_.monotonicSeconds() - t0;
        flight->raw = raw;
        flight->transcribeSeconds = transcribeSeconds;
        flight->take = {}; // heard: its audio is of no more use
        const bool keep = self->config_.logTraining && self->config_.keepTrainingAudio && !raw.isEmpty() && !*cancelled;
        const std::optional<QString> audio = self->services_.vocabulary->retainAudio(c.file, c.id, keep);
        flight->audio = audio;
        if (*cancelled)
            co_return;
        self->setLastRaw(raw);
        if (raw.isEmpty() && !current())
            co_return;
        if (raw.isEmpty()) {
            self->setLastTranscribeMs(transcribeSeconds * 1000.0);
            self->setLastCleanupMs(0);
            if (c.reason == QLatin1String("mic-lost"))
                self->finish(micLostNotice());
            else if (c.speechMs > 0 && !self->modelReady())
                self->finish(self->noModelMessage()); // heard, but no model to hear it with
            else if (c.muted)
                self->finish(QStringLiteral("Mic is muted \u2014 no speech detected"));
            else if (c.interrupted)
                self->finish(QStringLiteral("Mic was interrupted \u2014 no speech detected"));
            else
                self->finish(QStringLiteral("No speech detected"));
            co_return;
        }

        const double t1 = self->services_.monotonicSeconds();
        std::shared_ptr<LanguageModelServices> llm = self->services_.languageModel;
        const std::optional<QString> bundleID
            = c.app && !c.app->appId.isEmpty() ? std::optional<QString>(c.app->appId) : std::nullopt;
        const QString style = self->cleanupStyleFor(bundleID);
        const QString repaired = style == QLatin1String("raw") ? raw : RestartRepair::apply(raw);

        const qint64 shortMs = self->config_.shortDictationMs;
        const bool runCleanup
            = shortMs < 1 || c.speakMs <= 0 || c.speakMs >= double(shortMs) || llm->needsCleanup(repaired);
        LanguageModelServices::CleanupOutcome outcome;
        QString resolvedMode = style;
        if (!runCleanup) {
            outcome.text = repaired;
            outcome.verdict = QStringLiteral("skipped: short (%1ms < %2ms, no evidence)")
                                  .arg(qint64(c.speakMs))
                                  .arg(shortMs);
        } else {
            const AppTone tone = self->config_.contextTone ? llm->tone(bundleID) : AppTone::Neutral;
            if (current())
                self->setStatus(QStringLiteral("Polishing\u2026"));
            const LanguageModelServices::ResolvedStyle resolved
                = llm->resolve(style, self->config_.customCleanupPrompt);
            resolvedMode = resolved.mode;
            QCoro::Task<LanguageModelServices::CleanupOutcome> cleaning
                = llm->cleanup(resolved.mode, resolved.custom, self->config_.spellingVariant, repaired, tone);
            outcome = co_await std::move(cleaning);
            if (!self)
                co_return;
        }
        if (*cancelled)
            co_return;

        DictationTransforms::Input in;
        in.style = style;
        in.resolvedMode = resolvedMode;
        in.cleaned = runCleanup;
        in.spokenPunctuation = self->config_.spokenPunctuation;
        in.output = self->outputFormatOptions();
        in.snippets = c.snippets;
        std::shared_ptr<VocabularyServices> vocabulary = self->services_.vocabulary;
        in.correct = [&](const QString& text) {
            const VocabularyServices::Corrected corrected = vocabulary->applyCorrectionsTracking(text, c.vocabulary);
            return std::make_pair(corrected.result, corrected.used);
        };
        const DictationTransforms::Result shaped = DictationTransforms::apply(outcome.text, in);
        vocabulary->recordUsage(shaped.usedTerms);
        QString text = shaped.text;

        bool untranslated = false; // asked for, but the words go in as spoken
        if (self->config_.translateEnabled || c.translateNow) {
            if (current())
                self->setStatus(QStringLiteral("Translating\u2026"));
            QCoro::Task<std::optional<QString>> translating
                = llm->translate(text, self->config_.translateLang, QStringLiteral("en"));
            const std::optional<QString> translated = co_await std::move(translating);
            if (!self || *cancelled)
                co_return;
            if (translated)
                text = *translated;
            untranslated = !translated;
        }

        const double cleanupSeconds = self->services_.monotonicSeconds() - t1;
        if (!before.isFinished()) {
            co_await before;
            if (!self || *cancelled)
                co_return;
        }
        DictationModel& m = *self;
        const QString finalText = text;
        m.setLastFinal(finalText);
        m.setLastTranscribeMs(transcribeSeconds * 1000.0);
        m.setLastCleanupMs(cleanupSeconds * 1000.0);
        m.setLastSpeakMs(c.speakMs);
        m.setLastWords(wordCount(finalText));

        const Processed done {raw, repaired, finalText, style, transcribeSeconds, cleanupSeconds, audio, outcome};
        // Written down for good before the text can land: a process that
        // dies between the paste and the stores' own writes loses nothing.
        const Kept beforePaste = kept(m.config_, c, done, m.services_.epochMs());
        const bool journaled = (beforePaste.entry || beforePaste.record)
            && DictationJournal::record(c.id, beforePaste.entry, beforePaste.record);
        if (journaled)
            m.takeLanded(c.id);
        else
            flight->kept = beforePaste; // nowhere else yet

        // From here the dictation always completes: Escape is refused while
        // the text is being inserted.
        if (current())
            m.pasting_ = true;
        std::shared_ptr<InsertionServices> insertion = m.services_.insertion;
        QCoro::Task<InsertionServices::PasteOutcome> pasting = insertion->paste(finalText, c.app);
        const InsertionServices::PasteOutcome pasted = co_await std::move(pasting);
        if (!self)
            co_return;
        // Only the session this task belongs to may be ended by it.
        const bool ours = current();
        if (ours)
            m.pasting_ = false;

        // Watched where it landed, also behind a newer take (whose text
        // lands after it and watches anew).
        m.startEditWatch(pasted.learn);
        const Kept afterPaste = kept(m.config_, c, done, m.services_.epochMs());
        // The journal keeps a dictation the data folder did not take (a full
        // disk; a history it could not read is not written): this run tries
        // again, and so does the next start.
        m.keepDictation(c.id, afterPaste.entry, afterPaste.record, journaled);
        m.takeLanded(c.id);
        if (pasted.how == QLatin1String("clipboard-only")) {
            if (ours)
                m.presentPasteFallback(finalText, pasted.late);
            else
                m.holdPasteFallback(finalText, pasted.late);
            co_return;
        }
        if (!ours)
            co_return;
        // A take the lost microphone ended holds only what came before:
        // said on the pill, where the user looks.
        const QString cutShort = QStringLiteral("Mic stopped responding \u2014 inserted what came before");
        if (c.reason == QLatin1String("mic-lost"))
            m.finish(cutShort);
        else if (pasted.keptOnClipboard)
            m.hideAfterInsert(keptOnClipboardNote(), true);
        else
            m.hideAfterInsert(untranslated ? QStringLiteral("Not translated \u2014 inserted your own words") : QString());
        A11yAnnounce::say(QStringLiteral("Inserted"), false);
        if (c.reason == QLatin1String("mic-lost"))
            A11yAnnounce::say(cutShort, false);
        else if (untranslated)
            A11yAnnounce::say(QStringLiteral("Not translated"), false);
        if (c.autoSubmit) {
            QCoro::Task<> wait = m.services_.sleep(120);
            co_await std::move(wait);
            if (self)
                self->services_.desktop->pressReturn();
        }
    }(QPointer<DictationModel>(this), c, cancelled, flight, std::move(landed), std::move(before));
}

void DictationModel::endWithoutRecording()
{
    setStatus(restingStatus());
    setSession(SessionKind::idle);
    services_.shell->hideHud();
    endTake();
    // A dictation that could not be inserted behind this take is offered now.
    offerHeldFallback();
}

void DictationModel::cancel()
{
    if (session_ != SessionKind::dictation && session_ != SessionKind::ask && !busy_)
        return;
    if (pasting_)
        return;
    if (processingCancelled_)
        *processingCancelled_ = true;
    stopStreamLoop();
    endQuieting();
    setPartial(QString());
    if (isRecording_) {
        setIsRecording(false);
        if (const auto file = services_.recorder->stop())
            QFile::remove(*file);
    }
    setBusy(false);
    finish(QStringLiteral("Cancelled"));
}

void DictationModel::finish(const QString& message)
{
    setBusy(false);
    setSession(SessionKind::idle);
    setStatus(message);
    setPartial(QString());
    endTake();
    scheduleReset(1600, [this] {
        // A dictation that could not be inserted behind this take is
        // offered now.
        if (!heldFallbacks_.isEmpty() && !isRecording_ && !busy_) {
            offerHeldFallback();
            return;
        }
        services_.shell->hideHud();
        if (!isRecording_ && !busy_)
            setStatus(restingStatus());
    });
}

void DictationModel::hideAfterInsert(const QString& note, bool onPill)
{
    setBusy(false);
    setSession(SessionKind::idle);
    setPartial(QString());
    endTake();
    cancelReset();
    if (onPill && !note.isEmpty()) {
        flashOnPill(note);
    } else {
        services_.shell->hideHud();
        if (!note.isEmpty())
            flashStatus(note);
        else if (!isRecording_)
            setStatus(restingStatus());
    }
    // After the insertion is announced.
    if (!heldFallbacks_.isEmpty())
        post([this] { offerHeldFallback(); });
}

void DictationModel::endTake()
{
    cancelHotKey_.reset();
    processingCancelled_.reset();
    // A key held when the take ended whose release the desktop never sends
    // must not swallow the next press.
    services_.hotKeys->letGoOfHeldKeys();
}

void DictationModel::dismissPasteFallback()
{
    if (!pasteFallbackText_)
        return;
    setPasteFallbackText(std::nullopt);
    services_.shell->setHudClickable(false);
    services_.shell->hideHud();
    services_.shell->setHudClickable(false);
    if (!isRecording_ && !busy_)
        setStatus(restingStatus());
}

void DictationModel::dismissLearnPrompt()
{
    if (!learnPrompt_)
        return;
    setLearnPrompt(std::nullopt);
    services_.shell->setHudClickable(false);
    if (!isRecording_ && !busy_ && !pasteFallbackText_) {
        services_.shell->hideHud();
        services_.shell->setHudClickable(false);
    }
}
