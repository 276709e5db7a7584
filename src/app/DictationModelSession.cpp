// An ordinary dictation from the start of the recording to the inserted
// text. Cues, quieting other audio, the live preview, the cleanup and the
// transcript transforms join this path as their layers arrive; until then a
// transcript is inserted as heard.
#include "app/DictationModel.h"

#include "app/A11yAnnounce.h"
#include "app/History.h"

#include <QCoroTask>
#include <QFile>
#include <QJsonObject>
#include <QPointer>
#include <QUuid>

#include <cmath>

namespace {

const QString readyText = QStringLiteral("Ready");

// Rounds to the nearest integer, halves away from zero; 0 for unusable values.
qint64 roundedMs(double ms)
{
    const double r = std::round(ms);
    if (!std::isfinite(r) || r >= 9.2e18 || r <= -9.2e18)
        return 0;
    return qint64(r);
}

struct Capture {
    QString reason;
    double speakMs = 0;
    double speechMs = 0;
    bool translateNow = false;
    QString file;
    QString id;
    QString frozenText;
    qint64 frozenSamples = 0;
    bool truncated = false;
    QString bias;
};

} // namespace

void DictationModel::beginRecording()
{
    if (modelDownloadProgress_ && !modelReady_) {
        services_.shell->showHud();
        finish(QStringLiteral("Model downloading \u2014 try again when it's done"));
        return;
    }
    DictationRecorder& recorder = *services_.recorder;
    recorder.autoStop = config_.autoStopOnSilence;
    recorder.silenceStopSeconds = double(config_.silenceStopMs) / 1000.0;
    recorder.inputDeviceUID = config_.inputDeviceUID;
    recorder.inputDeviceName = config_.inputDeviceName;
    if (config_.perAppStyles)
        prewarmCleanup(std::nullopt); // the frontmost application is not known yet
    if (!recorder.start()) {
        services_.shell->showHud();
        finish(QStringLiteral("Mic error \u2014 check your input device"));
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
    recStart_ = services_.monotonicSeconds();
    cancelReset();
    services_.shell->showHud();
    services_.shell->setHudClickable(true);
    cancelHotKey_ = makeHotKey(2, 53, 0, [this] { cancel(); }, {});
}

void DictationModel::endAndProcess()
{
    Capture c;
    c.reason = stopReason_;
    stopReason_.clear();
    setIsRecording(false);
    const double now = services_.monotonicSeconds();
    c.speakMs = recStart_ ? (now - *recStart_) * 1000.0 : 0;
    const DictationRecorder::Speech speech = services_.recorder->speech();
    c.speechMs = speech.sampleRate > 0 ? double(speech.speechFrames) / speech.sampleRate * 1000.0 : 0;
    c.translateNow = forceTranslate_;
    forceTranslate_ = false;
    const std::optional<QString> file = services_.recorder->stop();
    if (!file) {
        setStatus(readyText);
        setSession(SessionKind::idle);
        services_.shell->hideHud();
        cancelHotKey_.reset();
        return;
    }
    c.file = *file;
    setBusy(true);
    setStatus(QStringLiteral("Transcribing\u2026"));
    A11yAnnounce::say(QStringLiteral("Transcribing"), false);
    c.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    c.frozenText = frozenText_;
    c.frozenSamples = frozenSamples_;
    c.truncated = services_.recorder->stream().truncated;
    VocabularyServices& vocabulary = *services_.vocabulary;
    c.bias = vocabulary.promptBias(vocabulary.load(), 48);

    auto cancelled = std::make_shared<bool>(false);
    processingCancelled_ = cancelled;
    QPointer<DictationModel> self(this);
    auto engine = engine_;
    // The processing runs on the main thread and stops quietly when it was
    // cancelled or the session object is gone.
    [](QPointer<DictationModel> self, Capture c, std::shared_ptr<bool> cancelled,
        std::shared_ptr<DictationEngine> engine) -> QCoro::Task<> {
        const double t0 = self->services_.monotonicSeconds();
        QString raw;
        if (c.speechMs > 0) {
            if (c.truncated) {
                raw = co_await engine->transcribeFile(c.file, c.bias);
            } else {
                const std::vector<float> tail = self->services_.recorder->snapshot(c.frozenSamples, std::nullopt);
                const qint64 tailCount = qint64(tail.size());
                if (!c.frozenText.isEmpty() && tailCount < 800) {
                    raw = c.frozenText;
                } else if (!c.frozenText.isEmpty()) {
                    const QString rest = co_await engine->transcribeSamples(
                        self->services_.recorder->normalized(tail), false, c.bias);
                    raw = rest.isEmpty() ? c.frozenText : c.frozenText + QLatin1Char(' ') + rest;
                } else if (tailCount < 8000) {
                    raw = co_await engine->transcribeFile(c.file, c.bias);
                } else {
                    raw = co_await engine->transcribeSamples(self->services_.recorder->normalized(tail), false, c.bias);
                }
            }
        }
        if (!self) {
            QFile::remove(c.file);
            co_return;
        }
        DictationModel& m = *self;
        const double transcribeSeconds = m.services_.monotonicSeconds() - t0;
        const bool keep = m.config_.logTraining && m.config_.keepTrainingAudio && !raw.isEmpty() && !*cancelled;
        const std::optional<QString> audio = m.services_.vocabulary->retainAudio(c.file, c.id, keep);
        if (*cancelled)
            co_return;
        m.setLastRaw(raw);
        if (raw.isEmpty()) {
            m.setLastTranscribeMs(transcribeSeconds * 1000.0);
            m.setLastCleanupMs(0);
            m.finish(c.reason == QLatin1String("mic-lost")
                    ? QStringLiteral("Mic stopped responding \u2014 try another in Settings \u2192 General")
                    : QStringLiteral("No speech detected"));
            co_return;
        }
        const double t1 = m.services_.monotonicSeconds();
        const QString style = m.config_.cleanupMode;
        const QString finalText = raw;
        const double cleanupSeconds = m.services_.monotonicSeconds() - t1;
        m.setLastFinal(finalText);
        m.setLastTranscribeMs(transcribeSeconds * 1000.0);
        m.setLastCleanupMs(cleanupSeconds * 1000.0);
        m.setLastSpeakMs(c.speakMs);
        m.setLastWords(wordCount(finalText));

        auto insertion = m.services_.insertion;
        const InsertionServices::PasteOutcome outcome = co_await insertion->paste(finalText, std::nullopt);
        if (!self)
            co_return;
        const double at = m.services_.epochMs();
        if (m.config_.saveHistory) {
            HistoryEntry entry;
            entry.id = c.id;
            entry.at = at;
            entry.raw = raw;
            entry.text = finalText;
            entry.words = wordCount(finalText);
            entry.speakMs = c.speakMs;
            entry.procMs = transcribeSeconds * 1000.0 + cleanupSeconds * 1000.0;
            entry.activeMs = c.speechMs;
            entry.app = QString();
            History::append(entry);
        }
        if (m.config_.logTraining) {
            QJsonObject record {
                {QStringLiteral("id"), c.id},
                {QStringLiteral("at"), at},
                {QStringLiteral("model"), m.config_.whisperModel},
                {QStringLiteral("cleanupMode"), style},
                {QStringLiteral("raw"), raw},
                {QStringLiteral("final"), finalText},
                {QStringLiteral("words"), wordCount(finalText)},
                {QStringLiteral("speakMs"), roundedMs(c.speakMs)},
                {QStringLiteral("transcribeMs"), roundedMs(transcribeSeconds * 1000.0)},
                {QStringLiteral("cleanupMs"), roundedMs(cleanupSeconds * 1000.0)},
            };
            if (audio)
                record.insert(QStringLiteral("audio"), *audio);
            if (!c.reason.isEmpty())
                record.insert(QStringLiteral("stop"), c.reason);
            m.services_.vocabulary->writeTrainingLog(record);
        }
        if (m.config_.saveHistory)
            m.setHistory(History::load());
        if (outcome.how == QLatin1String("clipboard-only")) {
            m.presentPasteFallback(finalText);
        } else {
            m.hideAfterInsert();
            A11yAnnounce::say(QStringLiteral("Inserted"), false);
        }
    }(self, c, cancelled, engine);
}

void DictationModel::cancel()
{
    if (session_ != SessionKind::dictation && session_ != SessionKind::ask && !busy_)
        return;
    if (processingCancelled_)
        *processingCancelled_ = true;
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
    cancelHotKey_.reset();
    processingCancelled_.reset();
    scheduleReset(1600, [this] {
        services_.shell->hideHud();
        if (!isRecording_ && !busy_)
            setStatus(readyText);
    });
}

void DictationModel::hideAfterInsert()
{
    setBusy(false);
    setSession(SessionKind::idle);
    setPartial(QString());
    cancelHotKey_.reset();
    processingCancelled_.reset();
    cancelReset();
    services_.shell->hideHud();
    if (!isRecording_)
        setStatus(readyText);
}

void DictationModel::presentPasteFallback(const QString& text)
{
    setBusy(false);
    setSession(SessionKind::idle);
    refreshPermissions();
    const bool accessibilityOff = permissionProblems_.contains(PermissionProblem::accessibility);
    if (accessibilityOff) {
        setStatus(QStringLiteral("Accessibility is off \u2014 copied instead"));
        A11yAnnounce::say(QStringLiteral("Accessibility is off, so Vocelle could not paste. Your text is on the "
                                         "clipboard. Open Vocelle to fix it."),
            true);
    } else {
        setStatus(QStringLiteral("Couldn't insert \u2014 copy it"));
        A11yAnnounce::say(QStringLiteral("Couldn't insert. Press the Copy button to keep your text."), true);
    }
    setPartial(QString());
    cancelHotKey_.reset();
    processingCancelled_.reset();
    cancelReset();
    setPasteFallbackText(text);
    services_.shell->setHudClickable(true);
    services_.shell->showHud();
    scheduleReset(4000, [this] { dismissPasteFallback(); });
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
        setStatus(readyText);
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

// Sessions whose own work is still to come: Ask requests, the quick
// commands and dictation into the assistant windows. Their keys are
// registered and routed here; they start nothing yet.
void DictationModel::beginAsk() { }
void DictationModel::endAndProcessAsk() { }
void DictationModel::pasteLastDictation() { }
void DictationModel::flipStyle() { }
void DictationModel::toggleChatDictation() { }
void DictationModel::toggleBrainstormDictation() { }
