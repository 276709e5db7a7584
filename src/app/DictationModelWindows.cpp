// Dictating into the Ask AI chat composer and the Brainstorm text: the same
// recording and transcription as a dictation, written straight into the
// window, with no cleanup, no paste and no history.
#include "app/DictationModel.h"

#include "app/A11yAnnounce.h"
#include "app/TakeTranscription.h"

#include <QFile>
#include <QPointer>

void DictationModel::openAskAI()
{
    services_.assistant->openEmptyChat();
}

void DictationModel::openBrainstorm()
{
    services_.assistant->openBrainstorm();
}

void DictationModel::toggleChatDictation()
{
    if (session_ == SessionKind::chat)
        endWindowDictation(SessionKind::chat);
    else if (session_ == SessionKind::idle && !busy_)
        beginWindowDictation(SessionKind::chat);
}

void DictationModel::toggleBrainstormDictation()
{
    if (session_ == SessionKind::brainstorm)
        endWindowDictation(SessionKind::brainstorm);
    else if (session_ == SessionKind::idle && !busy_)
        beginWindowDictation(SessionKind::brainstorm);
}

void DictationModel::assistantWindowClosed(SessionKind kind)
{
    // Nothing would show that the microphone is still open.
    if (session_ == kind && isRecording_)
        endWindowDictation(kind);
}

WindowTakes& DictationModel::windowTakes(SessionKind kind)
{
    return kind == SessionKind::chat ? chatTakes_ : brainstormTakes_;
}

quint64& DictationModel::windowTake(SessionKind kind)
{
    return kind == SessionKind::chat ? chatTake_ : brainstormTake_;
}

QString DictationModel::windowText(SessionKind kind) const
{
    return kind == SessionKind::chat ? services_.assistant->chatDraft() : services_.assistant->brainstormText();
}

void DictationModel::setWindowText(SessionKind kind, const QString& text)
{
    if (kind == SessionKind::chat)
        services_.assistant->setChatDraft(text);
    else
        services_.assistant->setBrainstormText(text);
}

void DictationModel::setWindowDictating(SessionKind kind, bool dictating)
{
    if (kind == SessionKind::chat)
        services_.assistant->setChatDictating(dictating);
    else
        services_.assistant->setBrainstormDictating(dictating);
}

// Counts the final transcriptions still to come into the window: the flag
// stays up until the last of them is in.
void DictationModel::setWindowTranscribing(SessionKind kind, bool pending)
{
    int& finals = kind == SessionKind::chat ? chatFinals_ : brainstormFinals_;
    finals += pending ? 1 : -1;
    const bool transcribing = finals > 0;
    if (kind == SessionKind::chat)
        services_.assistant->setChatTranscribing(transcribing);
    else
        services_.assistant->setBrainstormTranscribing(transcribing);
}

void DictationModel::beginWindowDictation(SessionKind kind)
{
    const auto mic = services_.insertion->microphoneAuthorization();
    if (mic == InsertionServices::MicAuthorization::denied || mic == InsertionServices::MicAuthorization::restricted) {
        micAccessMissing();
        return;
    }
    DictationRecorder& recorder = *services_.recorder;
    recorder.autoStop = false;
    recorder.inputDeviceUID = config_.inputDeviceUID;
    recorder.inputDeviceName = config_.inputDeviceName;
    if (!recorder.start()) {
        setWindowDictating(kind, false);
        setSession(SessionKind::idle);
        return;
    }
    setIsRecording(true);
    setSession(kind);
    setWindowDictating(kind, true);
    // What the user typed stays: the words go after it.
    windowTake(kind) = windowTakes(kind).begin(windowText(kind));
    setPartial(QString());
    frozenText_.clear();
    frozenSamples_ = 0;
    recStart_ = services_.monotonicSeconds();
    playCue(QStringLiteral("Tink"));
    A11yAnnounce::say(kind == SessionKind::chat ? QStringLiteral("Dictating your message")
                                                : QStringLiteral("Dictating into your brainstorm"),
        false);
    if (config_.muteWhileDictating)
        startDuck();
    startStreamLoop();
    cancelHotKey_ = makeCancelKey([this, kind] { cancelWindowDictation(kind); });
}

// A Brainstorm take whose final words are still to come: what hearing it
// needs, should the process end first.
struct DictationModel::AwaitedWords {
    TakeTranscription::Take take;
    std::shared_ptr<SpeechEngine> engine;
};

TakeTranscription::Take DictationModel::finalTake(const QString& file) const
{
    TakeTranscription::Take take;
    take.file = file;
    take.frozenText = frozenText_;
    take.truncated = services_.recorder->stream().truncated;
    if (!take.truncated)
        take.tail = services_.recorder->normalized(services_.recorder->snapshot(frozenSamples_, std::nullopt));
    VocabularyServices& vocabulary = *services_.vocabulary;
    take.bias = vocabulary.promptBias(vocabulary.load(), 48);
    return take;
}

QString DictationModel::windowWords(const QString& heard) const
{
    VocabularyServices& vocabulary = *services_.vocabulary;
    return vocabulary.applyCorrectionsTracking(heard, vocabulary.mergedWithPacks(vocabulary.load(), config_.wordPacks))
        .result;
}

void DictationModel::endWindowDictation(SessionKind kind)
{
    setIsRecording(false);
    stopStreamLoop();
    endQuieting();
    playCue(QStringLiteral("Pop"));
    cancelHotKey_.reset();
    setWindowDictating(kind, false);
    const std::optional<QString> file = services_.recorder->stop();
    setSession(SessionKind::idle);
    const quint64 takeId = windowTake(kind);
    if (!file) {
        windowTakes(kind).drop(takeId);
        return;
    }

    TakeTranscription::Take take = finalTake(*file);
    windowTakes(kind).ended(takeId, windowText(kind));
    if (kind == SessionKind::brainstorm)
        brainstormAwaited_[takeId] = std::make_shared<AwaitedWords>(AwaitedWords {take, engine()});
    // Polish, Clear and Send wait for the final words.
    setWindowTranscribing(kind, true);

    // The words are written whatever is recorded or cancelled meanwhile:
    // Escape only ever ends the take it was registered for.
    [](QPointer<DictationModel> self, SessionKind kind, TakeTranscription::Take take, quint64 takeId,
        std::shared_ptr<SpeechEngine> engine) -> QCoro::Task<> {
        const QString file = take.file;
        QCoro::Task<QString> heard = TakeTranscription::transcribe(engine, std::move(take));
        const QString raw = co_await std::move(heard);
        QFile::remove(file);
        if (!self)
            co_return;
        const QString text = self->windowWords(raw);
        // Brainstorm words the ending process already wrote are not written again.
        if (kind == SessionKind::chat || self->brainstormAwaited_.erase(takeId) > 0)
            self->setWindowText(kind, self->windowTakes(kind).arrived(takeId, text, self->windowText(kind)));
        self->setWindowTranscribing(kind, false);
    }(QPointer<DictationModel>(this), kind, std::move(take), takeId, engine());
}

// The Brainstorm text outlives the process; a chat draft does not. Nothing
// is asked of the desktop here (keys, cues): its display may be gone.
void DictationModel::keepBrainstormAtExit(std::chrono::steady_clock::time_point deadline)
{
    if (isRecording_ && session_ == SessionKind::brainstorm) {
        setIsRecording(false);
        stopStreamLoop();
        const std::optional<QString> file = services_.recorder->stop();
        setSession(SessionKind::idle);
        setWindowDictating(SessionKind::brainstorm, false);
        if (file) {
            brainstormTakes_.ended(brainstormTake_, services_.assistant->brainstormText());
            brainstormAwaited_[brainstormTake_] = std::make_shared<AwaitedWords>(AwaitedWords {finalTake(*file), engine()});
        } else {
            brainstormTakes_.drop(brainstormTake_);
        }
    }
    AssistantWindows& windows = *services_.assistant;
    for (const auto& [id, awaited] : std::exchange(brainstormAwaited_, {})) {
        // Not heard in time, the live preview's words stay in the text.
        if (const std::optional<QString> heard = TakeTranscription::transcribeNow(*awaited->engine, awaited->take, deadline))
            windows.setBrainstormText(brainstormTakes_.arrived(id, windowWords(*heard), windows.brainstormText()));
        QFile::remove(awaited->take.file);
    }
}

void DictationModel::cancelWindowDictation(SessionKind kind)
{
    setIsRecording(false);
    stopStreamLoop();
    endQuieting();
    if (const auto file = services_.recorder->stop())
        QFile::remove(*file);
    cancelHotKey_.reset();
    setSession(SessionKind::idle);
    setWindowDictating(kind, false);
    if (kind == SessionKind::brainstorm)
        setWindowText(kind, windowTakes(kind).base(windowTake(kind)));
    windowTakes(kind).drop(windowTake(kind));
}
