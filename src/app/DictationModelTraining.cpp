// Short recordings for the dictionary and voice-training screens, and
// edits of history entries that teach the vocabulary.
#include "app/DictationModel.h"

#include "storage/History.h"

#include <QFile>
#include <QJsonObject>
#include <QPointer>

bool DictationModel::trainStart(QObject* owner)
{
    if (session_ != SessionKind::idle || busy_)
        return false;
    DictationRecorder& recorder = *services_.recorder;
    recorder.autoStop = false;
    recorder.inputDeviceUID = config_.inputDeviceUID;
    recorder.inputDeviceName = config_.inputDeviceName;
    if (!recorder.start())
        return false;
    setIsRecording(true);
    setSession(SessionKind::training);
    // Left running by a screen the user has left, it would hold the
    // microphone, and the shortcut would do nothing.
    disconnect(trainingOwner_);
    if (owner)
        trainingOwner_ = connect(owner, &QObject::destroyed, this, [this] { trainDiscard(); });
    return true;
}

QCoro::Task<QString> DictationModel::trainStop()
{
    if (session_ != SessionKind::training)
        co_return QString();
    disconnect(trainingOwner_);
    setIsRecording(false);
    setSession(SessionKind::idle);
    const std::optional<QString> file = services_.recorder->stop();
    if (!file)
        co_return QString();
    const DictationRecorder::Speech speech = services_.recorder->speech();
    const double speechMs = speech.sampleRate > 0 ? double(speech.speechFrames) / speech.sampleRate * 1000.0 : 0;
    if (!(speechMs > 0)) {
        QFile::remove(*file);
        co_return QString();
    }
    std::shared_ptr<SpeechEngine> recognizer = engine();
    QCoro::Task<QString> heard = recognizer->transcribe(*file, QString());
    const QString text = co_await std::move(heard);
    QFile::remove(*file);
    co_return text;
}

void DictationModel::trainDiscard()
{
    if (session_ != SessionKind::training)
        return;
    disconnect(trainingOwner_);
    setIsRecording(false);
    setSession(SessionKind::idle);
    if (const std::optional<QString> file = services_.recorder->stop())
        QFile::remove(*file);
}

std::optional<std::pair<QString, QString>> DictationModel::applyEdit(const QString& id, const QString& newText)
{
    return editEntry(id, newText).learned;
}

DictationModel::EditOutcome DictationModel::editEntry(const QString& id, const QString& newText)
{
    using Kind = EditOutcome::Kind;
    const auto entry = std::find_if(history_.cbegin(), history_.cend(), [&](const HistoryEntry& e) { return e.id == id; });
    if (entry == history_.cend())
        return {Kind::missing, std::nullopt};
    const QString text = newText.trimmed();
    if (text.isEmpty() || text == entry->text)
        return {Kind::unchanged, std::nullopt};
    const HistoryEntry old = *entry;
    const qint64 words = wordCount(text);
    const QList<HistoryEntry> next = historyUpdated(id, text, words);
    // Waits for the file: what is learned depends on the edit being kept.
    const History::Written written = changeHistory(next, History::queueUpdate(id, text, words, next)).result();
    if (!written.saved) {
        // Gone from the file meanwhile, or the file could not be written:
        // nothing is learned from a correction that was not kept.
        setHistory(written.stored);
        const bool stillThere = std::any_of(history_.cbegin(), history_.cend(),
            [&](const HistoryEntry& e) { return e.id == id; });
        return {stillThere ? Kind::notSaved : Kind::missing, std::nullopt};
    }
    if (lastFinal_ == old.text) {
        setLastFinal(text);
        setLastWords(words);
    }
    VocabularyServices& vocabulary = *services_.vocabulary;
    if (const auto span = vocabulary.correctionSpan(old.text, text)) {
        vocabulary.writeTrainingLog(QJsonObject {
            {QStringLiteral("id"), id},
            {QStringLiteral("at"), services_.epochMs()},
            {QStringLiteral("event"), QStringLiteral("correction")},
            {QStringLiteral("raw"), old.raw},
            {QStringLiteral("from"), span->variant},
            {QStringLiteral("to"), span->term},
        });
    }
    const auto learned = vocabulary.learnIfTranscriptionFix(old.text, text);
    if (!learned)
        return {Kind::saved, std::nullopt};
    return {Kind::saved, std::make_pair(learned->term, learned->variant)};
}
