// The cleanup pipeline: model rewrite, sentence retry after a refusal,
// guards, then list and time-entry shaping.
#include "llm/Cleaner.h"

#include "llm/ModelCleanup.h"
#include "llm/CleanupGuard.h"
#include "llm/ModelCleanupListMarker.h"
#include "text/ListShaper.h"
#include "text/TextUtil.h"
#include "text/TimeEntry.h"

#include <QMap>

#include <vector>

namespace {

qsizetype wordCount(const QString& text)
{
    return TextUtil::splitWords(text).size();
}

bool mentions(const QString& padded, const QString& cue)
{
    return padded.contains(QLatin1Char(' ') + cue + QLatin1Char(' '))
        || padded.contains(QLatin1Char(' ') + cue + QStringLiteral(", "));
}

qsizetype occurrences(const QString& text, const QString& needle)
{
    qsizetype count = 0;
    for (qsizetype at = text.indexOf(needle); at >= 0; at = text.indexOf(needle, at + needle.size()))
        ++count;
    return count;
}

QString normalizedWord(const QString& word)
{
    QString out;
    const QString lower = TextUtil::toLower(word);
    for (qsizetype i = 0; i < lower.size();) {
        const qsizetype next = TextUtil::graphemeEnd(lower, i);
        const char32_t c = TextUtil::codePointAt(lower, i);
        if (TextUtil::isLetterOrNumeric(c) || c == U'\'')
            out += lower.mid(i, next - i);
        i = next;
    }
    return out;
}

Cleaner::Outcome rejectedOutcome(const QString& raw, const QString& verdict, const QString& reply)
{
    return {raw, true, verdict, reply};
}

} // namespace

bool Cleaner::needsCleanup(const QString& text)
{
    const QStringList words = TextUtil::splitWords(text);
    if (words.size() < 4)
        return false;
    const QString padded = QLatin1Char(' ') + TextUtil::toLower(text) + QLatin1Char(' ');

    static const QStringList cues{QStringLiteral("um"), QStringLiteral("uh"), QStringLiteral("er"),
        QStringLiteral("ah"), QStringLiteral("hmm"), QStringLiteral("i mean"), QStringLiteral("actually"),
        QStringLiteral("scratch that"), QStringLiteral("wait"), QStringLiteral("or rather"), QStringLiteral("sorry"),
        QStringLiteral("make that"), QStringLiteral("let me rephrase")};
    for (const QString& cue : cues) {
        if (mentions(padded, cue))
            return true;
    }

    QString previous;
    for (const QString& word : words) {
        const QString normal = normalizedWord(word);
        if (!normal.isEmpty() && normal == previous)
            return true;
        previous = normal;
    }

    static const QStringList listCues{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third"),
        QStringLiteral("next"), QStringLiteral("after that"), QStringLiteral("finally"), QStringLiteral("also"),
        QStringLiteral("another thing"), QStringLiteral("and then")};
    qsizetype listed = 0;
    for (const QString& cue : listCues)
        listed += occurrences(padded, QLatin1Char(' ') + cue + QLatin1Char(' '));
    if (listed > 1)
        return true;

    return words.size() >= 12 && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('!'))
        && !text.contains(QLatin1Char('?'));
}

bool Cleaner::isRefusal(const QString& reason)
{
    const QString lower = reason.toLower();
    return lower.contains(QLatin1String("unsafe")) || lower.contains(QLatin1String("sensitive"))
        || lower.contains(QLatin1String("guardrail"));
}

Cleaner::Vetted Cleaner::vet(const QString& raw, const QString& reply)
{
    QString t = CleanupGuard::stripAnswerWrapper(reply);
    t = CleanupGuard::stripEchoPrefix(t, raw);
    QString note;
    const QString restored = CleanupGuard::restorePerson(raw, t);
    if (restored != t) {
        note = QStringLiteral(" (pronoun restored)");
        t = restored;
    }

    Vetted vetted;
    auto reject = [&](const char* verdict) {
        vetted.outcome = rejectedOutcome(raw, QString::fromLatin1(verdict), reply);
        return vetted;
    };
    if (CleanupGuard::looksDegenerate(t))
        return reject("guard: degenerate");
    if (CleanupGuard::looksLikeAnswer(raw, t))
        return reject("guard: answered");
    if (CleanupGuard::dropsContent(raw, t))
        return reject("guard: drops content");
    if (CleanupGuard::dropsSentence(raw, t))
        return reject("guard: drops sentence");
    // Too long to align means the clause check cannot look: keep the speaker's words.
    if (CleanupGuard::tooLongToAlign(raw, t))
        return reject("guard: too long to check");
    if (CleanupGuard::dropsRun(raw, t))
        return reject("guard: drops clause");
    vetted.accepted = true;
    vetted.text = t;
    vetted.note = note;
    return vetted;
}

QCoro::Task<std::optional<Cleaner::Retried>> Cleaner::retryBySentence(QString text, Context context) const
{
    const Cleaner self = *this;
    const QStringList sentences = CleanupGuard::sentences(text);
    if (sentences.size() < 2 || sentences.size() > 6)
        co_return std::nullopt;

    // Every request starts at once; they run side by side while awaited in turn.
    struct Child {
        int index;
        QCoro::Task<ModelCleanup::Reply> reply;
    };
    std::vector<Child> children;
    for (int i = 0; i < sentences.size(); ++i) {
        if (wordCount(sentences[i]) < 3)
            continue;
        children.push_back({i, ModelCleanup::reply(sentences[i], self.mode, self.customPrompt, self.spelling, context)});
    }

    QMap<int, QString> cleaned;
    for (Child& child : children) {
        const ModelCleanup::Reply reply = co_await std::move(child.reply);
        if (!reply.ok)
            continue;
        const QString& sentence = sentences[child.index];
        QString t = CleanupGuard::stripAnswerWrapper(reply.text);
        t = CleanupGuard::stripEchoPrefix(t, sentence);
        if (CleanupGuard::looksDegenerate(t) || CleanupGuard::looksLikeAnswer(sentence, t)
            || CleanupGuard::dropsContent(sentence, t))
            continue;
        cleaned.insert(child.index, t);
    }
    if (cleaned.isEmpty())
        co_return std::nullopt;

    QStringList joined;
    for (int i = 0; i < sentences.size(); ++i)
        joined.append(cleaned.value(i, sentences[i]));
    co_return Retried{joined.join(QLatin1Char(' ')), int(cleaned.size()), int(sentences.size())};
}

QCoro::Task<Cleaner::Outcome> Cleaner::cleanup(QString text, Context context) const
{
    // A copy: the caller's Cleaner need not outlive the suspension points.
    const Cleaner self = *this;
    if (self.mode == QLatin1String("raw"))
        co_return Outcome{text, false, QStringLiteral("raw-mode"), std::nullopt};
    if (wordCount(text) <= 2)
        co_return Outcome{text, false, QStringLiteral("skipped: under 3 words"), std::nullopt};

    QString note;
    QCoro::Task<ModelCleanup::Reply> asking =
        ModelCleanup::reply(text, self.mode, self.customPrompt, self.spelling, context);
    const ModelCleanup::Reply reply = co_await std::move(asking);
    QString modelText = reply.text;
    if (!reply.ok) {
        std::optional<Retried> retried;
        if (isRefusal(reply.text)) {
            QCoro::Task<std::optional<Retried>> retrying = self.retryBySentence(text, context);
            retried = co_await std::move(retrying);
        }
        if (!retried)
            co_return Outcome{text, false, QStringLiteral("model-failed: ") + reply.text, std::nullopt};
        note = QStringLiteral(" (refused whole; cleaned %1 of %2 sentences)").arg(retried->cleaned).arg(retried->total);
        modelText = retried->text;
    }

    const Vetted vetted = vet(text, modelText);
    if (!vetted.accepted)
        co_return vetted.outcome;
    note += vetted.note;
    const QString clean = vetted.text;

    QString shaped;
    ModelCleanupListMarker marker;
    if (self.mode == QLatin1String("time-entry")) {
        QCoro::Task<QString> shaping = TimeEntry::shape(clean, marker);
        shaped = co_await std::move(shaping);
    } else {
        QCoro::Task<QString> shaping = ListShaper::shape(clean, self.mode, self.customPrompt, marker);
        shaped = co_await std::move(shaping);
    }

    QString verdict;
    if (shaped != clean)
        verdict = QStringLiteral("edited+list");
    else if (clean == text)
        verdict = QStringLiteral("unchanged");
    else
        verdict = QStringLiteral("edited");
    co_return Outcome{shaped, false, verdict + note, std::nullopt};
}
