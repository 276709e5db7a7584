// Repairs of the rewrite (answer wrapper, made-up lead sentences, swapped
// pronouns) and of the raw transcript (take-backs).
#include "llm/CleanupGuard.h"
#include "llm/CleanupGuardText.h"

#include "text/TextUtil.h"

#include <algorithm>
#include <vector>

namespace CleanupGuard {

using namespace CleanupGuardText;

QString stripAnswerWrapper(const QString& text)
{
    const QString t = trimmed(text);
    const QString lower = TextUtil::toLower(t);
    bool opens = false;
    for (const QString& opener : answerOpeners())
        opens = opens || lower.startsWith(opener);
    if (!opens)
        return t;
    qsizetype cut = -1;
    for (qsizetype i = 0; i < t.size() && cut < 0; ++i) {
        if (t.at(i) == u':' || t.at(i) == u'\n')
            cut = i;
    }
    if (cut < 0)
        return t;
    const QString firstLine = TextUtil::toLower(t.left(cut));
    if (TextUtil::graphemeCount(firstLine) > 80 || !containsAny(firstLine, wrapperTopics()))
        return t;
    QString rest = trimmed(t.mid(cut + 1));
    if (rest.size() >= 2 && rest.startsWith(QLatin1Char('"')) && rest.endsWith(QLatin1Char('"')))
        rest = rest.mid(1, rest.size() - 2);
    return rest.isEmpty() ? t : rest;
}

QString stripEchoPrefix(const QString& text, const QString& raw)
{
    QString t = trimmed(text);
    const QSet<QString> spoken = words(raw);
    // Loops where a call would recurse: one made-up sentence after another.
    for (;;) {
        if (t.isEmpty())
            return t;
        qsizetype end = -1;
        for (qsizetype i = 0; i < t.size() && end < 0; ++i) {
            const QChar c = t.at(i);
            if (c == u'.' || c == u'!' || c == u'?' || c == u'\n')
                end = i;
        }
        if (end < 0)
            return t;
        const QString rest = trimmed(t.mid(end + 1));
        if (rest.isEmpty())
            return t;
        const QSet<QString> head = words(t.left(end + 1));
        if (head.size() < 6)
            return t;
        qsizetype madeUp = 0;
        for (const QString& word : head) {
            if (!spoken.contains(word))
                ++madeUp;
        }
        if (double(madeUp) / double(head.size()) < 0.7)
            return t;
        t = rest;
    }
}

namespace {

QString phrase(const QList<WordToken>& tokens, const Span& span)
{
    QStringList parts;
    for (int k = span.start; k < span.end; ++k)
        parts.append(QString(tokens[k].lower).replace(QChar(0x2019), QLatin1Char('\'')));
    return parts.join(QLatin1Char(' '));
}

QStringList lowerForms(const QList<WordToken>& tokens)
{
    QStringList out;
    for (const WordToken& token : tokens)
        out.append(token.lower);
    return out;
}

bool endsSentence(const QString& token)
{
    return token.endsWith(QLatin1Char('.')) || token.endsWith(QLatin1Char('!')) || token.endsWith(QLatin1Char('?'));
}

QString matchForm(const QString& token)
{
    QString out;
    for (qsizetype i = 0; i < token.size();) {
        const qsizetype next = TextUtil::graphemeEnd(token, i);
        const char32_t c = TextUtil::codePointAt(token, i);
        if (TextUtil::isLetterOrNumeric(c) || c == U'\'' || c == U'\u2019')
            out += token.mid(i, next - i);
        i = next;
    }
    return lowered(out).replace(QChar(0x2019), QLatin1Char('\''));
}

} // namespace

QString restorePerson(const QString& raw, const QString& cleaned)
{
    const QList<WordToken> said = wordTokens(raw);
    const QList<WordToken> written = wordTokens(cleaned);
    struct Replacement {
        qsizetype start;
        qsizetype end;
        QString text;
    };
    QList<Replacement> replacements;
    for (const Gap& gap : gaps(lowerForms(said), lowerForms(written))) {
        const int size = gap.raw.size();
        if (size < 1 || size > 2 || gap.cleaned.size() != size)
            continue;
        const QString spoken = phrase(said, gap.raw);
        const QString rewritten = phrase(written, gap.cleaned);
        const auto& map = secondToFirst();
        const bool swap = map.value(spoken) == rewritten || map.value(rewritten) == spoken;
        if (!swap || spoken.isEmpty() || rewritten.isEmpty())
            continue;
        QStringList parts;
        for (int k = gap.raw.start; k < gap.raw.end; ++k)
            parts.append(said[k].text);
        QString replacement = parts.join(QLatin1Char(' '));
        const qsizetype start = written[gap.cleaned.start].start;
        const qsizetype end = written[gap.cleaned.end - 1].end;
        qsizetype before = start;
        while (before > 0 && TextUtil::isSpaceOrNewline(TextUtil::codePointBefore(cleaned, before)))
            before = TextUtil::graphemeStart(cleaned, before);
        const QChar previous = before > 0 ? cleaned.at(before - 1) : QChar();
        if (before == 0 || previous == u'.' || previous == u'!' || previous == u'?') {
            replacement = TextUtil::upperCharacterAt(replacement, 0);
        } else if (TextUtil::isUppercase(TextUtil::codePointAt(replacement, 0))
                   && !TextUtil::toLower(replacement).startsWith(QLatin1Char('i'))) {
            replacement = TextUtil::lowerCharacterAt(replacement, 0);
        }
        replacements.append({start, end, replacement});
    }
    if (replacements.isEmpty())
        return cleaned;
    QString out;
    qsizetype at = 0;
    for (const Replacement& r : replacements) {
        out += QStringView(cleaned).mid(at, r.start - at);
        out += r.text;
        at = r.end;
    }
    out += QStringView(cleaned).mid(at);
    return out;
}

QString withoutTakeBacks(const QString& text)
{
    const QStringList tokens = TextUtil::splitWords(text);
    QStringList forms;
    forms.reserve(tokens.size());
    for (const QString& token : tokens)
        forms.append(matchForm(token));

    static const QList<QStringList> cues = [] {
        QList<QStringList> out;
        for (const QString& cue : takeBackCues())
            out.append(cue.split(QLatin1Char(' '), Qt::SkipEmptyParts));
        return out;
    }();

    const qsizetype n = tokens.size();
    std::vector<bool> pauses(size_t(n), false);
    for (qsizetype k = 0; k < n; ++k)
        pauses[size_t(k)] = isPauseCapital(tokens[k]);
    auto startsClause = [&](qsizetype k) {
        return k == 0 || endsSentence(tokens[k - 1]) || (pauses[size_t(k)] && !pauses[size_t(k - 1)]);
    };

    std::vector<qsizetype> starts;
    for (qsizetype k = 0; k < n; ++k) {
        if (startsClause(k))
            starts.push_back(k);
    }

    std::vector<bool> dropped(size_t(n), false);
    bool any = false;
    for (qsizetype p = 0; p < n; ++p) {
        const QStringList* matched = nullptr;
        for (const QStringList& cue : cues) {
            if (p + cue.size() > n)
                continue;
            bool equal = true;
            for (qsizetype j = 0; j < cue.size() && equal; ++j)
                equal = forms[p + j] == cue[j];
            if (equal) {
                matched = &cue;
                break;
            }
        }
        if (!matched)
            continue;
        any = true;
        // Clause starts before p; up to three clauses before the cue go.
        const qsizetype before = std::lower_bound(starts.begin(), starts.end(), p) - starts.begin();
        const qsizetype from = before >= 3 ? starts[before - 3] : 0;
        qsizetype k = p + 1;
        while (k < p + 10 && k < n) {
            if (endsSentence(tokens[k - 1]))
                break;
            if (pauses[size_t(k)] && !pauses[size_t(k - 1)])
                break;
            if (k == n - 1) {
                k = n;
                break;
            }
            ++k;
        }
        for (qsizetype d = from; d < k && d < n; ++d)
            dropped[size_t(d)] = true;
    }
    if (!any)
        return text;
    QStringList kept;
    for (qsizetype k = 0; k < n; ++k) {
        if (!dropped[size_t(k)])
            kept.append(tokens[k]);
    }
    return kept.join(QLatin1Char(' '));
}

bool isPauseCapital(const QString& word)
{
    QList<char32_t> letters;
    for (qsizetype i = 0; i < word.size();) {
        const qsizetype next = TextUtil::graphemeEnd(word, i);
        const char32_t c = TextUtil::codePointAt(word, i);
        if (TextUtil::isLetter(c))
            letters.append(c);
        i = next;
    }
    if (letters.isEmpty() || !TextUtil::isUppercase(letters.first()))
        return false;
    bool lowerLater = false;
    for (qsizetype i = 1; i < letters.size(); ++i)
        lowerLater = lowerLater || TextUtil::isLowercase(letters[i]);
    if (!lowerLater)
        return false;
    const QString bare = TextUtil::trimmed(word, TextUtil::isPunctuation);
    return !firstPersonContractions().contains(bare);
}

} // namespace CleanupGuard
