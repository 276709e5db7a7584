// Short commands beside dictating: the last dictation, the style key,
// re-cleaning a transcript and the manual update check.
#include "app/DictationModel.h"

#include "app/A11yAnnounce.h"
#include "storage/History.h"
#include "text/OutputFormat.h"
#include "text/Snippets.h"
#include "text/SpokenPunctuation.h"
#include "text/StyleLayout.h"
#include "text/TimeEntry.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QPointer>

namespace {

constexpr int flashMs = 1600;
constexpr int activationWaitMs = 220;

bool isThisApp(const RunningApp& app) { return app.pid == QCoreApplication::applicationPid(); }

// A cleanup that did not do its work: the model failed or a guard put the
// user's words back.
bool cleanupFailed(const LanguageModelServices::CleanupOutcome& outcome)
{
    return outcome.guarded || outcome.verdict.startsWith(QLatin1String("model-failed"));
}

} // namespace

void DictationModel::setRecleaning(bool v)
{
    recleaning_ = v;
    Q_EMIT recleaningChanged();
}

void DictationModel::setUpdateChecking(bool v)
{
    updateChecking_ = v;
    Q_EMIT updateCheckingChanged();
}

QString DictationModel::lastDictation() const
{
    if (!lastFinal_.isEmpty())
        return lastFinal_;
    if (!history_.isEmpty())
        return history_.first().text;
    return QString();
}

void DictationModel::copyLastDictation()
{
    const QString text = lastDictation();
    if (text.isEmpty())
        return;
    if (services_.desktop->copy(text))
        A11yAnnounce::say(QStringLiteral("Copied"), false);
}

void DictationModel::flashStatus(const QString& message)
{
    setStatus(message);
    [](QPointer<DictationModel> self, QString message) -> QCoro::Task<> {
        QCoro::Task<> wait = self->services_.sleep(flashMs);
        co_await std::move(wait);
        if (self && !self->isRecording_ && !self->busy_ && self->status_ == message)
            self->setStatus(self->restingStatus());
    }(QPointer<DictationModel>(this), message);
}

void DictationModel::flashOnPill(const QString& message)
{
    flashStatus(message);
    services_.shell->showHud();
    [](QPointer<DictationModel> self, QString message) -> QCoro::Task<> {
        QCoro::Task<> wait = self->services_.sleep(flashMs);
        co_await std::move(wait);
        if (self && !self->isRecording_ && !self->busy_ && !self->pasteFallbackText_ && !self->learnPrompt_
            && (self->status_ == message || self->status_ == self->restingStatus()))
            self->services_.shell->hideHud();
    }(QPointer<DictationModel>(this), message);
}

QString DictationModel::keptOnClipboardNote()
{
    return QStringLiteral("Inserted — also on the clipboard");
}

void DictationModel::pasteLastDictation()
{
    if (isRecording_ || busy_)
        return;
    const QString text = lastDictation();
    if (text.isEmpty()) {
        flashStatus(QStringLiteral("Nothing to paste yet"));
        return;
    }
    std::optional<RunningApp> target = services_.desktop->frontmostApp();
    const bool frontIsTarget = target && !isThisApp(*target);
    if (!frontIsTarget)
        target = lastExternalApp_;
    [](QPointer<DictationModel> self, QString text, std::optional<RunningApp> target, bool active) -> QCoro::Task<> {
        if (target && !active) {
            self->services_.desktop->activate(*target);
            QCoro::Task<> wait = self->services_.sleep(activationWaitMs);
            co_await std::move(wait);
            if (!self)
                co_return;
        }
        std::shared_ptr<InsertionServices> insertion = self->services_.insertion;
        QCoro::Task<InsertionServices::PasteOutcome> pasting = insertion->paste(text, target);
        const InsertionServices::PasteOutcome outcome = co_await std::move(pasting);
        if (!self)
            co_return;
        if (outcome.how == QLatin1String("clipboard-only")) {
            // A take begun meanwhile owns the pill and the session: the
            // failure is only said (the text stays the last dictation).
            if (self->isRecording_ || self->busy_ || self->session_ != SessionKind::idle)
                A11yAnnounce::say(QStringLiteral("Couldn't paste your last dictation"), true);
            else
                self->presentPasteFallback(text, outcome.late);
            co_return;
        }
        A11yAnnounce::say(QStringLiteral("Inserted"), false);
        if (outcome.keptOnClipboard)
            self->flashOnPill(keptOnClipboardNote());
        else
            self->flashStatus(QStringLiteral("Pasted your last dictation"));
    }(QPointer<DictationModel>(this), text, target, frontIsTarget);
}

QString DictationModel::flipTarget(const QString& current, const QString& previous, const QStringList& available)
{
    if (!previous.isEmpty() && previous != current && available.contains(previous))
        return previous;
    return current == QLatin1String("time-entry") ? QStringLiteral("polished-bullets") : QStringLiteral("time-entry");
}

void DictationModel::flipStyle()
{
    LanguageModelServices& llm = *services_.languageModel;
    QStringList available;
    for (const auto& choice : llm.pickable())
        available.append(choice.mode);
    const QString target = flipTarget(config_.cleanupMode, config_.previousCleanupMode, available);
    update(QStringLiteral("cleanupMode"), QJsonValue(target));
    const QString name = llm.displayName(target);
    A11yAnnounce::say(QStringLiteral("Cleanup style: ") + name, false);
    if (isRecording_ || busy_ || pasteFallbackText_)
        return;
    flashOnPill(QStringLiteral("Style: ") + name);
}

void DictationModel::recleanHistory(const HistoryEntry& entry, const QString& mode)
{
    reclean(entry.id, entry.raw.isEmpty() ? entry.text : entry.raw, mode, false);
}

void DictationModel::recleanLatest(const QString& mode)
{
    std::optional<QString> id;
    if (!history_.isEmpty() && history_.first().text == lastFinal_)
        id = history_.first().id;
    reclean(id, lastRaw_.isEmpty() ? lastFinal_ : lastRaw_, mode, true);
}

void DictationModel::reclean(std::optional<QString> id, const QString& source, const QString& mode, bool updateLatest)
{
    if (source.trimmed().isEmpty() || recleaning_)
        return;
    const QueuedReclean request {id, source, mode, updateLatest, lastFinal_, config_, outputFormatOptions()};
    // One cleanup at a time: a dictation being processed has the model, and
    // this one follows it.
    if (busy_) {
        queuedReclean_ = request;
        setRecleaning(true);
        return;
    }
    startReclean(request);
}

void DictationModel::runQueuedReclean()
{
    // Also not while a dictation is still landing behind a new recording.
    if (!queuedReclean_ || busy_ || !lastLanding_.isFinished())
        return;
    QueuedReclean request = std::move(*queuedReclean_);
    queuedReclean_.reset();
    // A newer dictation is the latest now; the one asked for stays in the
    // history only.
    request.updateLatest = request.updateLatest && lastFinal_ == request.lastFinal;
    startReclean(request);
}

void DictationModel::startReclean(const QueuedReclean& request)
{
    setRecleaning(true);
    setStatus(QStringLiteral("Polishing\u2026"));
    [](QPointer<DictationModel> self, std::optional<QString> id, QString source, QString mode, bool updateLatest,
        Config config, OutputFormat::Options output) -> QCoro::Task<> {
        std::shared_ptr<LanguageModelServices> llm = self->services_.languageModel;
        const LanguageModelServices::ResolvedStyle resolved = llm->resolve(mode, config.customCleanupPrompt);
        QCoro::Task<LanguageModelServices::CleanupOutcome> cleaning = llm->cleanup(resolved.mode, resolved.custom,
            config.spellingVariant, source, AppTone::Neutral);
        const LanguageModelServices::CleanupOutcome outcome = co_await std::move(cleaning);
        if (!self)
            co_return;
        DictationModel& m = *self;
        QString text = outcome.text;
        if (config.spokenPunctuation && SpokenPunctuation::handledModes().contains(resolved.mode))
            text = SpokenPunctuation::apply(text);
        VocabularyServices& vocabulary = *m.services_.vocabulary;
        text = vocabulary.applyCorrectionsTracking(text, vocabulary.mergedWithPacks(vocabulary.load(), m.config_.wordPacks))
                   .result;
        text = Snippets::expand(text, Snippets::load());
        if (output.lowercaseFirst)
            text = OutputFormat::lowercasingFirst(text, output.properNouns);
        if (output.noTrailingPeriod)
            text = OutputFormat::droppingTrailingPeriod(text);
        if (const auto layout = StyleLayout::fromRawValue(mode))
            text = layout->apply(text);
        if (mode == QLatin1String("time-entry"))
            text = TimeEntry::layout(text);
        // A cleanup that failed leaves the dictation's text as it was (an
        // earlier cleanup's result stays); only the copy goes without it.
        const bool failed = cleanupFailed(outcome);
        if (id && !failed) {
            const QList<HistoryEntry> next = m.historyUpdated(*id, text, wordCount(text));
            m.changeHistory(next, History::queueUpdate(*id, text, wordCount(text), next));
        }
        if (updateLatest && !failed) {
            m.setLastFinal(text);
            m.setLastWords(wordCount(text));
        }
        // "Copied" only once the clipboard holds the text.
        const bool copied = m.services_.desktop->copy(text);
        m.setRecleaning(false);
        if (failed && copied) {
            A11yAnnounce::say(QStringLiteral("Cleanup failed; copied without it"), false);
            m.flashStatus(QStringLiteral("Cleanup failed \u2014 copied without it"));
        } else if (failed) {
            A11yAnnounce::say(QStringLiteral("Cleanup failed; nothing was copied"), false);
            m.flashStatus(QStringLiteral("Cleanup failed \u2014 couldn't copy it"));
        } else if (copied) {
            A11yAnnounce::say(QStringLiteral("Re-cleaned and copied"), false);
            m.flashStatus(QStringLiteral("Copied \u2014 ") + llm->displayName(mode));
        } else {
            A11yAnnounce::say(QStringLiteral("Re-cleaned, but it could not be copied"), false);
            m.flashStatus(QStringLiteral("Re-cleaned \u2014 couldn't copy it"));
        }
    }(QPointer<DictationModel>(this), request.id, request.source, request.mode, request.updateLatest, request.config,
        request.output);
}

void DictationModel::checkForUpdatesNow()
{
    if (services_.shell->updaterConfigured())
        return; // the framework's own check; none exists on this desktop
    if (updateChecking_)
        return;
    updateCheckOutcome_.reset();
    setUpdateChecking(true);
    [](QPointer<DictationModel> self, bool beta) -> QCoro::Task<> {
        std::shared_ptr<ShellServices> shell = self->services_.shell;
        QCoro::Task<ReleaseFeedAnswer> checking = shell->readReleaseFeed(beta);
        const ReleaseFeedAnswer answer = co_await std::move(checking);
        if (!self)
            co_return;
        self->takeFeedAnswer(answer);
        self->updateCheckOutcome_ = answer.problem;
        self->setUpdateChecking(false);
    }(QPointer<DictationModel>(this), config_.betaUpdates);
}

bool DictationModel::languageModelAvailable()
{
    return services_.languageModel->modelAvailable();
}

void DictationModel::dismissCrashReport()
{
    setCrashReport(QUrl());
}
