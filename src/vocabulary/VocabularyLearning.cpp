// Learning from corrections of inserted text and teaching words by voice.
#include "vocabulary/Vocabulary.h"

#include "text/TextUtil.h"
#include "vocabulary/TextForms.h"
#include "vocabulary/WordLists.h"

#include <unicode/uchar.h>

#include <optional>

namespace Vocabulary {

namespace {

using TextForms::isAlphanumeric;

QString normalWord(const QString& word)
{
    return TextUtil::toLower(TextUtil::trimmed(word, [](char32_t c) { return !isAlphanumeric(c); }));
}

QString trimmedSpan(const QString& text)
{
    const QString inner = TextUtil::trimmed(text, [](char32_t c) { return !isAlphanumeric(c) && !TextUtil::isSpaceOrTab(c); });
    return TextUtil::trimmed(inner, TextUtil::isSpaceOrTab);
}

qsizetype wordCount(const QString& text)
{
    return text.split(u' ', Qt::SkipEmptyParts).size();
}

std::optional<double> editRatio(const QString& variant, const QString& term)
{
    const QString v = TextUtil::toLower(variant), t = TextUtil::toLower(term);
    const qsizetype longest = std::max(TextUtil::graphemeCount(v), TextUtil::graphemeCount(t));
    if (longest == 0)
        return std::nullopt;
    return double(levenshtein(v, t)) / double(longest);
}

bool ratioAtMost(const QString& variant, const QString& term, double bound)
{
    const auto r = editRatio(variant, term);
    return r && *r <= bound;
}

bool endsSentence(const QString& word)
{
    return word.endsWith(u'.') || word.endsWith(u'!') || word.endsWith(u'?');
}

bool hasControlOrBreak(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char32_t c = TextUtil::codePointAt(text, i);
        if (c > 0xFFFF)
            ++i;
        const int type = u_charType(UChar32(c));
        if (type == U_CONTROL_CHAR || type == U_FORMAT_CHAR || TextUtil::isLineBreak(c))
            return true;
    }
    return false;
}

} // namespace

std::optional<Span> correctionSpan(const QString& original, const QString& corrected)
{
    const QStringList before = TextUtil::splitWords(original);
    const QStringList after = TextUtil::splitWords(corrected);
    if (before.isEmpty() || after.isEmpty())
        return std::nullopt;
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype prefix = 0;
    while (prefix < shorter && normalWord(before[prefix]) == normalWord(after[prefix]))
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < shorter - prefix
           && normalWord(before[before.size() - 1 - suffix]) == normalWord(after[after.size() - 1 - suffix]))
        ++suffix;
    const QStringList termWords = after.mid(prefix, after.size() - suffix - prefix);
    const QString variant = trimmedSpan(before.mid(prefix, before.size() - suffix - prefix).join(u' '));
    const QString term = trimmedSpan(termWords.join(u' '));
    if (term.isEmpty() || variant.isEmpty() || TextUtil::toLower(term) == TextUtil::toLower(variant))
        return std::nullopt;
    if (wordCount(term) > 5)
        return std::nullopt;
    const QStringList words = term.split(u' ', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i + 1 < words.size(); ++i) {
        if (TextUtil::graphemeCount(words[i]) >= 4 && endsSentence(words[i]))
            return std::nullopt;
    }
    return Span {term, variant};
}

bool isCommonWord(const QString& text)
{
    const QStringList words = TextUtil::toLower(text).split(u' ', Qt::SkipEmptyParts);
    return words.size() == 1 && WordLists::commonWords().contains(words.first());
}

bool looksLikeTranscriptionFix(const QString& variant, const QString& term)
{
    if (wordCount(term) > 3 || wordCount(variant) > 3)
        return false;
    if (isCommonWord(variant))
        return false;
    if (isSpecialized(term))
        return true;
    return ratioAtMost(variant, term, 0.34);
}

LearnVerdict learnVerdict(const QString& variant, const QString& term)
{
    if (!looksLikeTranscriptionFix(variant, term))
        return LearnVerdict::ignore;
    if (TextUtil::toLower(term).startsWith(TextUtil::toLower(variant)) && wordCount(variant) < wordCount(term))
        return LearnVerdict::ignore;
    if (hasControlOrBreak(term))
        return LearnVerdict::ignore;
    if (isDictionaryWord(variant))
        return LearnVerdict::ask;
    if (isSpecialized(term) && ratioAtMost(variant, term, 0.5))
        return LearnVerdict::learn;
    return LearnVerdict::ask;
}

std::optional<Span> learnIfTranscriptionFix(const QString& original, const QString& corrected)
{
    const auto span = correctionSpan(original, corrected);
    if (!span || !looksLikeTranscriptionFix(span->variant, span->term))
        return std::nullopt;
    add(span->term, {span->variant}, QStringLiteral("auto"));
    return span;
}

std::optional<Span> learnFromCorrection(const QString& original, const QString& corrected)
{
    return learnIfTranscriptionFix(original, corrected);
}

QString spokenForm(const QString& heard)
{
    QString s = TextUtil::trimmed(heard);
    s = TextUtil::trimmed(s, [](char32_t c) { return !isAlphanumeric(c) && !TextUtil::isSpaceOrTab(c); });
    s = TextUtil::splitWords(s).join(u' ');
    if (s.isEmpty() || !TextUtil::isUppercase(TextUtil::codePointAt(s, 0)))
        return s;
    const qsizetype first = TextUtil::graphemeEnd(s, 0);
    for (qsizetype i = first; i < s.size(); i = TextUtil::graphemeEnd(s, i)) {
        if (TextUtil::isUppercase(TextUtil::codePointAt(s, i)))
            return s;
    }
    return TextUtil::lowerCharacterAt(s, 0);
}

TeachOutcome teachOutcome(const QString& heard, const QString& expected)
{
    const QString spelling = TextUtil::trimmed(expected);
    const QString form = spokenForm(heard);
    if (form.isEmpty())
        return TeachOutcome::nothingHeard();
    if (spelling.isEmpty())
        return TeachOutcome::needsSpelling();
    const QString heardKey = TextForms::spokenKey(form);
    const QString expectedKey = TextForms::spokenKey(spelling);
    if (heardKey == expectedKey)
        return TeachOutcome::alreadyAccurate(spelling);
    if ((u' ' + heardKey + u' ').contains(u' ' + expectedKey + u' '))
        return TeachOutcome::alreadyAccurate(spelling);
    return TeachOutcome::learned(spelling, form);
}

TeachOutcome teach(const QString& heard, const QString& expected)
{
    const TeachOutcome outcome = teachOutcome(heard, expected);
    if (outcome.kind == TeachOutcome::Kind::learned)
        add(outcome.term, {outcome.variant}, QStringLiteral("manual"));
    else if (outcome.kind == TeachOutcome::Kind::alreadyAccurate)
        add(outcome.term, {}, QStringLiteral("manual"));
    return outcome;
}

} // namespace Vocabulary
