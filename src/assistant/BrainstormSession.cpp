#include "assistant/BrainstormSession.h"

#include "app/A11yAnnounce.h"
#include "llm/LanguageModel.h"
#include "llm/ModelAvailability.h"
#include "llm/ModelCleanup.h"
#include "text/TextUtil.h"

#include <QPointer>

namespace {

// Trimmed of white space and line breaks at both ends.
QString trimmedText(const QString& text)
{
    return TextUtil::trimmed(text, TextUtil::isWhitespace);
}

qsizetype length(const QString& text)
{
    return TextUtil::graphemeCount(text);
}

// UTF-16 offset after the first `count` characters of `text`.
qsizetype offsetAfter(QStringView text, qsizetype count)
{
    qsizetype pos = 0;
    for (qsizetype i = 0; i < count && pos < text.size(); ++i)
        pos = TextUtil::graphemeEnd(text, pos);
    return pos;
}

bool modelAvailable(bool mayFetch)
{
    const std::shared_ptr<LanguageModel> model = LanguageModel::systemDefault();
    return (mayFetch ? model->availability() : model->currentAvailability()).available;
}

} // namespace

const QString BrainstormSession::unchangedNotice = QStringLiteral("Polish found nothing to change.");
const QString BrainstormSession::failedNotice =
    QStringLiteral("Couldn\u2019t polish this time \u2014 your text is as it was. Try again.");

BrainstormSession::BrainstormSession(QObject* parent)
    : QObject(parent)
    , available_(modelAvailable(false))
{
    connect(this, &BrainstormSession::textChanged, this, &BrainstormSession::canPolishChanged);
    connect(this, &BrainstormSession::dictatingChanged, this, &BrainstormSession::canPolishChanged);
    connect(this, &BrainstormSession::transcribingChanged, this, &BrainstormSession::canPolishChanged);
    connect(this, &BrainstormSession::polishingChanged, this, &BrainstormSession::canPolishChanged);
    connect(this, &BrainstormSession::availableChanged, this, &BrainstormSession::canPolishChanged);
    // A model downloaded after start makes Polish possible without a restart.
    connect(ModelAvailability::shared(), &ModelAvailability::changed, this, [this] {
        const bool now = modelAvailable(false);
        if (now != available_)
            setAvailable(now);
    });
}

void BrainstormSession::setText(const QString& text)
{
    const bool changed = text != text_;
    text_ = text;
    Q_EMIT textChanged();
    if (changed)
        setNotice({});
}

void BrainstormSession::setNotice(const QString& notice)
{
    if (notice == notice_)
        return;
    notice_ = notice;
    Q_EMIT noticeChanged();
    A11yAnnounce::say(notice, false);
}

void BrainstormSession::setDictating(bool dictating)
{
    dictating_ = dictating;
    Q_EMIT dictatingChanged();
}

void BrainstormSession::setTranscribing(bool transcribing)
{
    transcribing_ = transcribing;
    Q_EMIT transcribingChanged();
}

void BrainstormSession::setPolishing(bool polishing)
{
    polishing_ = polishing;
    Q_EMIT polishingChanged();
}

void BrainstormSession::setProgress(const std::optional<QString>& progress)
{
    progress_ = progress;
    Q_EMIT progressChanged();
}

void BrainstormSession::setAvailable(bool available)
{
    available_ = available;
    Q_EMIT availableChanged();
}

int BrainstormSession::wordCount() const
{
    return int(TextUtil::split(text_, TextUtil::isWhitespace).size());
}

bool BrainstormSession::canPolish() const
{
    return available_ && !polishing_ && !dictating_ && !transcribing_ && !trimmedText(text_).isEmpty();
}

QCoro::Task<> BrainstormSession::polish()
{
    const QString trimmed = trimmedText(text_);
    if (trimmed.isEmpty() || polishing_)
        co_return;
    setAvailable(modelAvailable(true));
    if (!available_)
        co_return;
    setNotice({});
    setPolishing(true);
    QPointer<BrainstormSession> self(this);

    // A polish that changes nothing says so, and why: a request that failed
    // or an answer that was the text again.
    bool failed = false;
    if (length(trimmed) <= singlePassLimit) {
        QCoro::Task<std::optional<QString>> asking = ModelCleanup::polishBrainstorm(trimmed);
        const std::optional<QString> answer = co_await std::move(asking);
        if (!self)
            co_return;
        failed = !answer;
        if (answer)
            setText(*answer);
    } else {
        const QStringList chunks = chunk(trimmed, chunkChars);
        QStringList parts;
        for (qsizetype i = 0; i < chunks.size(); ++i) {
            setProgress(QStringLiteral("Organizing\u2026 part %1 of %2").arg(i + 1).arg(chunks.size()));
            QCoro::Task<std::optional<QString>> asking = ModelCleanup::polishBrainstorm(chunks[i]);
            const std::optional<QString> answer = co_await std::move(asking);
            if (!self)
                co_return;
            failed = failed || !answer;
            parts.append(trimmedText(answer.value_or(chunks[i])));
        }
        parts.removeAll(QString());
        setText(parts.join(QStringLiteral("\n\n")));
    }
    setPolishing(false);
    setProgress(std::nullopt);
    if (trimmedText(text_) == trimmed)
        setNotice(failed ? failedNotice : unchangedNotice);
}

void BrainstormSession::startPolish()
{
    [](QPointer<BrainstormSession> self) -> QCoro::Task<> {
        if (!self)
            co_return;
        QCoro::Task<> polishing = self->polish();
        co_await std::move(polishing);
    }(QPointer<BrainstormSession>(this));
}

QStringList BrainstormSession::chunk(const QString& text, int maxChars)
{
    QStringList pieces;
    for (const QString& paragraph : text.split(QStringLiteral("\n\n"))) {
        if (length(paragraph) <= maxChars)
            pieces.append(paragraph);
        else
            pieces.append(splitSentences(paragraph, maxChars));
    }

    QStringList out;
    QString buffer;
    qsizetype bufferLength = 0;
    for (const QString& raw : std::as_const(pieces)) {
        const QString piece = trimmedText(raw);
        if (piece.isEmpty())
            continue;
        const qsizetype pieceLength = length(piece);
        if (buffer.isEmpty()) {
            buffer = piece;
            bufferLength = pieceLength;
        } else if (bufferLength + 2 + pieceLength <= maxChars) {
            buffer += QStringLiteral("\n\n") + piece;
            bufferLength += 2 + pieceLength;
        } else {
            out.append(buffer);
            buffer = piece;
            bufferLength = pieceLength;
        }
    }
    if (!buffer.isEmpty())
        out.append(buffer);
    if (out.isEmpty())
        out.append(text);
    return out;
}

QStringList BrainstormSession::splitSentences(const QString& text, int maxChars)
{
    // Sentences end after ".", "!", "?" or a line feed, which they keep.
    QStringList sentences;
    qsizetype start = 0;
    for (qsizetype pos = 0; pos < text.size();) {
        const qsizetype end = TextUtil::graphemeEnd(text, pos);
        const QStringView character = QStringView(text).mid(pos, end - pos);
        pos = end;
        if (character == u"." || character == u"!" || character == u"?" || character == u"\n") {
            sentences.append(text.mid(start, pos - start));
            start = pos;
        }
    }
    if (start < text.size())
        sentences.append(text.mid(start));

    QStringList out;
    QString buffer;
    qsizetype bufferLength = 0;
    for (QString sentence : std::as_const(sentences)) {
        qsizetype sentenceLength = length(sentence);
        if (sentenceLength > maxChars) {
            if (!buffer.isEmpty())
                out.append(buffer);
            while (sentenceLength > maxChars) {
                const qsizetype cut = offsetAfter(sentence, maxChars);
                out.append(sentence.left(cut));
                sentence = sentence.mid(cut);
                sentenceLength -= maxChars;
            }
            buffer = sentence;
            bufferLength = sentenceLength;
        } else if (bufferLength + sentenceLength > maxChars) {
            out.append(buffer);
            buffer = sentence;
            bufferLength = sentenceLength;
        } else {
            buffer += sentence;
            bufferLength += sentenceLength;
        }
    }
    if (!buffer.isEmpty())
        out.append(buffer);
    return out;
}
