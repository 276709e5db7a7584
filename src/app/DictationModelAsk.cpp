// Ask requests: a spoken instruction, about the selected text or on its
// own, answered by the on-device model; an edit of the selection is pasted
// over it, any other answer opens in the Ask AI window.
#include "app/DictationModel.h"

#include "app/A11yAnnounce.h"
#include "platform/PlatformWording.h"
#include "app/TakeTranscription.h"

#include <QFile>
#include <QPointer>

bool DictationModel::isEditCommand(const QString& instruction)
{
    QString text = instruction.toLower().trimmed();
    for (const char* prefix : {"can you ", "could you ", "would you ", "please ", "hey "}) {
        if (text.startsWith(QLatin1String(prefix)))
            text = text.mid(qsizetype(qstrlen(prefix)));
    }
    static const char* const openings[] = {"make ", "rewrite", "reword", "rephrase", "shorten", "lengthen", "expand",
        "fix ", "correct ", "change ", "turn ", "convert", "polish", "improve", "tidy", "clean up", "capitalize",
        "proofread", "reformat", "format ", "bullet", "replace ", "edit ", "punctuate", "simplify",
        "translate this to"};
    for (const char* opening : openings) {
        if (text.startsWith(QLatin1String(opening)))
            return true;
    }
    return false;
}

void DictationModel::beginAsk()
{
    if (refuseWithoutModel())
        return;
    const auto mic = services_.insertion->microphoneAuthorization();
    if (mic == InsertionServices::MicAuthorization::denied || mic == InsertionServices::MicAuthorization::restricted) {
        micAccessMissing();
        return;
    }
    askTarget_ = services_.desktop->frontmostApp();
    askSelection_ = services_.insertion->selectedText(askTarget_);
    DictationRecorder& recorder = *services_.recorder;
    recorder.autoStop = config_.autoStopOnSilence;
    recorder.silenceStopSeconds = double(config_.silenceStopMs) / 1000.0;
    recorder.inputDeviceUID = config_.inputDeviceUID;
    recorder.inputDeviceName = config_.inputDeviceName;
    if (!recorder.start()) {
        services_.shell->showHud();
        finish(recorderStartProblem());
        return;
    }
    setIsRecording(true);
    setSession(SessionKind::ask);
    setStatus(askSelection_.isEmpty() ? QStringLiteral("Ask \u2014 speak your request")
                                      : QStringLiteral("Ask about the selection\u2026"));
    setPartial(QString());
    frozenText_.clear();
    setInputLevel(0);
    frozenSamples_ = 0;
    dismissPasteFallback();
    startListening();
}

void DictationModel::endAndProcessAsk()
{
    setIsRecording(false);
    stopStreamLoop();
    endQuieting();
    playCue(QStringLiteral("Pop"));
    const std::optional<RunningApp> target = askTarget_;
    const QString selection = askSelection_;
    const std::optional<QString> file = services_.recorder->stop();
    if (!file) {
        setSession(SessionKind::idle);
        setStatus(restingStatus());
        services_.shell->hideHud();
        cancelHotKey_.reset();
        return;
    }
    setBusy(true);
    setSession(SessionKind::idle);
    setStatus(QStringLiteral("Thinking\u2026"));
    const DictationRecorder::Speech speech = services_.recorder->speech();
    const bool noSpeech = !(speech.sampleRate > 0) || speech.speechFrames <= 0;
    TakeTranscription::Take take;
    take.file = *file;
    take.frozenText = frozenText_;
    take.truncated = services_.recorder->stream().truncated;
    if (!take.truncated && !noSpeech)
        take.tail = services_.recorder->normalized(services_.recorder->snapshot(frozenSamples_, std::nullopt));
    VocabularyServices& vocabulary = *services_.vocabulary;
    take.bias = vocabulary.promptBias(vocabulary.load(), 48);

    auto cancelled = std::make_shared<bool>(false);
    processingCancelled_ = cancelled;
    [](QPointer<DictationModel> self, bool noSpeech, TakeTranscription::Take take, QString selection,
        std::optional<RunningApp> target, std::shared_ptr<bool> cancelled,
        std::shared_ptr<SpeechEngine> engine) -> QCoro::Task<> {
        const QString file = take.file;
        if (noSpeech) {
            QFile::remove(file);
            if (self && !*cancelled)
                self->finish(QStringLiteral("Didn't catch your request"));
            co_return;
        }
        QCoro::Task<QString> heard = TakeTranscription::transcribe(engine, std::move(take));
        const QString instruction = co_await std::move(heard);
        QFile::remove(file);
        if (!self || *cancelled)
            co_return;
        if (instruction.isEmpty()) {
            self->finish(QStringLiteral("Didn't catch your request"));
            co_return;
        }
        self->setLastRaw(instruction);
        std::shared_ptr<LanguageModelServices> llm = self->services_.languageModel;
        QCoro::Task<std::optional<QString>> asking = llm->ask(instruction, selection);
        const std::optional<QString> answer = co_await std::move(asking);
        if (!self || *cancelled)
            co_return;
        if (!answer || answer->isEmpty()) {
            self->finish(llm->modelAvailable() ? QStringLiteral("No answer")
                                               : QString::fromUtf8(PlatformWording::askNeedsModel));
            co_return;
        }
        self->setLastFinal(*answer);
        self->setLastWords(wordCount(*answer));
        if (selection.isEmpty() || !isEditCommand(instruction)) {
            self->openAskChat(instruction, selection, *answer);
            co_return;
        }
        // Paste over the selection only while it is still the one asked about.
        if (self->services_.insertion->selectedText(target) != selection) {
            self->openAskChat(instruction, selection, *answer);
            co_return;
        }
        self->pasting_ = true;
        std::shared_ptr<InsertionServices> insertion = self->services_.insertion;
        QCoro::Task<InsertionServices::PasteOutcome> pasting = insertion->paste(*answer, target);
        const InsertionServices::PasteOutcome outcome = co_await std::move(pasting);
        if (!self)
            co_return;
        self->pasting_ = false;
        if (self->processingCancelled_ != cancelled)
            co_return;
        if (outcome.how == QLatin1String("clipboard-only")) {
            self->openAskChat(instruction, selection, *answer);
            co_return;
        }
        if (outcome.keptOnClipboard)
            self->hideAfterInsert(keptOnClipboardNote(), true);
        else
            self->hideAfterInsert();
        A11yAnnounce::say(QStringLiteral("Inserted"), false);
    }(QPointer<DictationModel>(this), noSpeech, std::move(take), selection, target, cancelled, engine());
}

void DictationModel::openAskChat(const QString& instruction, const QString& selection, const QString& answer)
{
    setBusy(false);
    setSession(SessionKind::idle);
    setStatus(QStringLiteral("Answer ready"));
    setPartial(QString());
    cancelHotKey_.reset();
    processingCancelled_.reset();
    cancelReset();
    services_.shell->hideHud();
    A11yAnnounce::say(QStringLiteral("Answer ready in the Ask AI window"), false);
    const QString prompt = selection.isEmpty()
        ? instruction
        : QStringLiteral("SELECTED TEXT:\n") + selection + QStringLiteral("\n\nINSTRUCTION:\n") + instruction;
    services_.assistant->openSeededChat(instruction, prompt, answer, !selection.isEmpty());
    scheduleReset(1600, [this] {
        if (!isRecording_ && !busy_)
            setStatus(restingStatus());
    });
}
