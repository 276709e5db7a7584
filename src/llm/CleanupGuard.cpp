// The detectors: whether a rewrite may be used.
#include "llm/CleanupGuard.h"
#include "llm/CleanupGuardText.h"

#include "text/TextUtil.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace CleanupGuard {

using namespace CleanupGuardText;

bool looksDegenerate(const QString& text)
{
    const QString trimmedText = trimmed(text);
    if (trimmedText.isEmpty())
        return false;

    QStringList lines;
    for (const QString& piece : trimmedText.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString line = TextUtil::trimmed(piece, TextUtil::isSpaceOrTab);
        if (!line.isEmpty())
            lines.append(line);
    }
    if (lines.size() >= 4) {
        QHash<QString, int> counts;
        int most = 0;
        for (const QString& line : lines)
            most = std::max(most, ++counts[line]);
        if (most >= 4)
            return true;
    }

    const QStringList pieces = runs(TextUtil::toLower(trimmedText), false);
    if (pieces.size() > 11) {
        QHash<QString, int> counts;
        int most = 0;
        for (const QString& piece : pieces)
            most = std::max(most, ++counts[piece]);
        if (double(most) / double(pieces.size()) > 0.4)
            return true;
    }
    return false;
}

bool looksLikeAnswer(const QString& raw, const QString& cleaned)
{
    const QString lower = TextUtil::toLower(cleaned);
    if (containsAny(lower, answerPhrases()) || lower.contains(QLatin1String("```"))
        || lower.contains(QLatin1String("[insert ")))
        return true;

    const QSet<QString> rewrite = words(cleaned);
    const QSet<QString> spoken = words(raw);
    int fresh = 0;
    for (const QString& word : rewrite) {
        if (!spoken.contains(word))
            ++fresh;
    }
    const double share = double(fresh) / double(std::max<qsizetype>(rewrite.size(), 1));
    if ((fresh >= 3 && share >= 0.6) || (fresh >= 6 && share >= 0.4) || (fresh >= 10 && share >= 0.3))
        return true;
    return raw.contains(QLatin1Char('?')) && !cleaned.contains(QLatin1Char('?')) && fresh >= 2;
}

bool dropsContent(const QString& raw, const QString& cleaned)
{
    QStringList spoken = contentWords(withoutTakeBacks(raw));
    spoken.removeIf([](const QString& word) { return correctionCueWords().contains(word); });
    if (spoken.size() < 8)
        return false;
    const QStringList kept = contentWords(cleaned);
    const QSet<QString> rewrite(kept.begin(), kept.end());
    qsizetype missing = 0;
    for (const QString& word : spoken) {
        if (!rewrite.contains(word))
            ++missing;
    }
    return missing > 5 && double(missing) / double(spoken.size()) > 0.35;
}

bool dropsSentence(const QString& raw, const QString& cleaned)
{
    const QStringList kept = contentWords(cleaned);
    const QSet<QString> rewrite(kept.begin(), kept.end());
    const QStringList said = sentences(raw);
    if (said.size() < 2)
        return false;
    for (qsizetype i = 0; i < said.size(); ++i) {
        if (containsAny(padded(said[i]), correctionCues()))
            continue;
        if (i + 1 < said.size() && containsAny(padded(said[i + 1]), takeBackCues()))
            continue;
        QStringList content = contentWords(said[i]);
        content.removeIf([](const QString& word) { return numberWords().contains(word); });
        if (content.size() < 4)
            continue;
        qsizetype missing = 0;
        for (const QString& word : content) {
            if (!rewrite.contains(word))
                ++missing;
        }
        if (double(missing) / double(content.size()) >= 0.8)
            return true;
    }
    return false;
}

namespace {

QStringList lowerForms(const QList<WordToken>& tokens)
{
    QStringList out;
    out.reserve(tokens.size());
    for (const WordToken& token : tokens)
        out.append(token.lower);
    return out;
}

// A take-back word, or a take-back pair of adjacent tokens, in [from, to).
bool holdsTakeBack(const QStringList& tokens, qsizetype from, qsizetype to)
{
    for (qsizetype k = from; k < to; ++k) {
        if (takeBackWords().contains(tokens[k]))
            return true;
        if (k + 1 < to && takeBackPairs().contains(tokens[k] + QLatin1Char(' ') + tokens[k + 1]))
            return true;
    }
    return false;
}

} // namespace

std::optional<QString> dropsRun(const QString& raw, const QString& cleaned)
{
    const QStringList said = lowerForms(wordTokens(raw));
    const QStringList written = lowerForms(wordTokens(cleaned));
    const QSet<QString> rewrite(written.begin(), written.end());
    const qsizetype total = said.size();

    for (const Gap& gap : gaps(said, written)) {
        if (gap.raw.size() == 0)
            continue;
        const qsizetype s = gap.raw.start;
        const qsizetype e = gap.raw.end;
        QStringList content;
        qsizetype novel = 0;
        for (qsizetype k = s; k < e; ++k) {
            if (functionWords().contains(said[k]))
                continue;
            content.append(said[k]);
            if (!rewrite.contains(said[k]))
                ++novel;
        }
        const qsizetype length = e - s;
        const bool trailing = e == total && gap.cleaned.size() == 0;
        const bool candidate = trailing
            ? length >= 3 && novel >= 1
            : length >= 4 && content.size() >= 2
                && novel >= std::max<qsizetype>(2, qsizetype(std::ceil(0.75 * double(content.size()))));
        if (!candidate)
            continue;
        if (holdsTakeBack(said, std::max<qsizetype>(s - 1, 0), std::min(e + 4, total)))
            continue;
        const QStringList after = said.mid(e, 10);
        const QSet<QString> following(after.begin(), after.end());
        qsizetype restated = 0;
        for (const QString& word : content) {
            if (following.contains(word))
                ++restated;
        }
        if (double(restated) < double(content.size()) / 2.0)
            return said.mid(s, length).join(QLatin1Char(' '));
    }
    return std::nullopt;
}

} // namespace CleanupGuard
