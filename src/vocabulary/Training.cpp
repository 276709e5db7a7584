#include "vocabulary/Training.h"

#include "storage/Config.h"
#include "llm/ModelCleanup.h"
#include "text/TextUtil.h"
#include "vocabulary/Onboarding.h"
#include "vocabulary/TextForms.h"
#include "vocabulary/Vocabulary.h"

#include <QSet>

namespace Training {

const QStringList& basePhrases()
{
    static const QStringList phrases {
        QStringLiteral("Honestly, I think the proposal looks great, but we should double-check the budget."),
        QStringLiteral("Let's circle back on Thursday at three thirty in the afternoon."),
        QStringLiteral("Can you confirm whether the new hire starts on the fifth or the sixth?"),
        QStringLiteral("They're parking their car over there by the entrance."),
        QStringLiteral("I'll send you the invoice and the attachment before the end of the day."),
        QStringLiteral("Please update the calendar and reschedule the two o'clock meeting."),
        QStringLiteral("It's been a long week, but its results speak for themselves."),
        QStringLiteral("We need to separate the urgent items from the ones that can wait."),
        QStringLiteral("Could you hear me clearly, or should I move closer to the microphone?"),
        QStringLiteral("The quarterly numbers were up eleven percent compared to last year."),
        QStringLiteral("Make sure you reset your password and turn on two-factor authentication."),
        QStringLiteral("Let's grab lunch at noon \u2014 actually, make it one o'clock."),
    };
    return phrases;
}

QString carrier(int index, const QString& term)
{
    switch (((index % 3) + 3) % 3) {
    case 0: return QStringLiteral("Make sure ") + term + QStringLiteral(" is set up correctly.");
    case 1: return QStringLiteral("The ") + term + QStringLiteral(" configuration looks good to me.");
    default: return QStringLiteral("Let's review the ") + term + QStringLiteral(" settings this week.");
    }
}

QStringList calibrationTargets(const QList<VocabularyServices::VocabTerm>& vocab, const QStringList& industryTerms,
                               int count)
{
    QSet<QString> taken;
    QStringList result;
    auto take = [&](const QString& term) {
        const QString t = TextUtil::trimmed(term, [](char32_t c) { return c == ' ' || c == '\t'; });
        if (TextUtil::graphemeCount(t) < 2)
            return;
        const QString key = TextUtil::toLower(t);
        if (taken.contains(key))
            return;
        taken.insert(key);
        result.append(t);
    };
    for (const auto& entry : vocab) {
        if (entry.source == QLatin1String("manual"))
            take(entry.term);
    }
    for (const auto& entry : vocab) {
        if (entry.source != QLatin1String("manual"))
            take(entry.term);
    }
    result = result.mid(0, std::max(0, count));
    const qsizetype room = std::min<qsizetype>(count - result.size(), 4);
    if (room < 1)
        return result;
    const qsizetype goal = result.size() + room;
    for (const QString& term : industryTerms) {
        if (result.size() >= goal)
            break;
        take(term);
    }
    return result;
}

QStringList padded(const QStringList& sentences, int count)
{
    QStringList out = sentences;
    for (const QString& phrase : basePhrases()) {
        if (out.size() >= count)
            break;
        out.append(phrase);
    }
    return out;
}

QCoro::Task<QStringList> generate(int count)
{
    const QList<VocabularyServices::VocabTerm> vocab = Vocabulary::load();
    const QString industry = Config::decode(Config::raw()).industry;
    const QStringList targets = calibrationTargets(vocab, Onboarding::terms(industry), count);
    QStringList sentences;
    for (const QString& term : targets) {
        // Named first: GCC 12 destroys temporaries of a co_await twice.
        auto generating = ModelCleanup::generateSentence(term);
        const std::optional<QString> sentence = co_await generating;
        sentences.append(sentence ? *sentence : carrier(int(sentences.size()), term));
    }
    co_return padded(sentences, count);
}

QStringList naiveTerms(const QString& answer)
{
    QString text = answer;
    text.replace(QStringLiteral(" and "), QStringLiteral(","));
    text.replace(u'&', u',');
    const QStringList pieces = TextUtil::split(text, [](char32_t c) { return c == ',' || c == '\n' || c == ';' || c == '/'; });
    QStringList out;
    QSet<QString> seen;
    for (const QString& piece : pieces) {
        const QString t = TextUtil::trimmed(piece, [](char32_t c) {
            return c == ' ' || c == '.' || c == '!' || c == '?' || c == '"' || c == '\'' || c == '(' || c == ')';
        });
        const qsizetype length = TextUtil::graphemeCount(t);
        if (length < 2 || length > 40 || t.split(u' ', Qt::SkipEmptyParts).size() > 4)
            continue;
        const QString key = TextUtil::toLower(t);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        out.append(t);
    }
    return out;
}

QString normalize(const QString& text)
{
    return TextForms::spokenKey(text);
}

Assessment assess(const QString& transcript, const QString& expected)
{
    const QString heard = TextUtil::trimmed(transcript);
    if (heard.isEmpty())
        return {false, std::nullopt};
    if (normalize(heard) == normalize(expected))
        return {true, std::nullopt};
    return {false, Vocabulary::learnFromCorrection(heard, expected)};
}

} // namespace Training
