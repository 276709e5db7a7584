// Words, tokens, sentences, alignment and the fixed word lists of the guards.
#include "llm/CleanupGuard.h"
#include "llm/CleanupGuardText.h"

#include "text/TextUtil.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <vector>

namespace CleanupGuardText {

QString composed(const QString& text)
{
    return text.normalized(QString::NormalizationForm_C);
}

QString lowered(const QString& text)
{
    return composed(TextUtil::toLower(text));
}

QStringList runs(const QString& lower, bool apostrophe)
{
    QStringList out;
    qsizetype start = -1;
    for (qsizetype i = 0; i < lower.size();) {
        const qsizetype next = TextUtil::graphemeEnd(lower, i);
        const char32_t c = TextUtil::codePointAt(lower, i);
        const bool word = TextUtil::isLetterOrNumeric(c) || (apostrophe && c == U'\'');
        if (word && start < 0)
            start = i;
        if (!word && start >= 0) {
            out.append(composed(lower.mid(start, i - start)));
            start = -1;
        }
        i = next;
    }
    if (start >= 0)
        out.append(composed(lower.mid(start)));
    return out;
}

QString padded(const QString& text)
{
    return QLatin1Char(' ') + TextUtil::toLower(text) + QLatin1Char(' ');
}

QString trimmed(const QString& text)
{
    return TextUtil::trimmed(text, TextUtil::isSpaceOrNewline);
}

bool containsAny(const QString& text, const QStringList& needles)
{
    for (const QString& needle : needles) {
        if (text.contains(needle))
            return true;
    }
    return false;
}

} // namespace CleanupGuardText

namespace CleanupGuard {

using namespace CleanupGuardText;

namespace {

QStringList list(std::initializer_list<const char*> items)
{
    QStringList out;
    for (const char* item : items)
        out.append(QString::fromUtf8(item));
    return out;
}

} // namespace

const QSet<QString>& takeBackWords()
{
    static const QSet<QString> set = TextUtil::wordSet({"wait", "actually", "sorry"});
    return set;
}

const QSet<QString>& takeBackPairs()
{
    static const QSet<QString> set =
        TextUtil::wordSet({"i mean", "scratch that", "or rather", "make that", "me rephrase"});
    return set;
}

const QSet<QString>& correctionCueWords()
{
    static const QSet<QString> set =
        TextUtil::wordSet({"no", "wait", "mean", "sorry", "scratch", "rather", "rephrase"});
    return set;
}

const QSet<QString>& numberWords()
{
    static const QSet<QString> set = TextUtil::wordSet({"zero", "one", "two", "three", "four", "five", "six",
        "seven", "eight", "nine", "ten", "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen",
        "seventeen", "eighteen", "nineteen", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty",
        "ninety", "hundred", "thousand", "million", "first", "1st", "second", "2nd", "third", "3rd"});
    return set;
}

const QSet<QString>& functionWords()
{
    static const QSet<QString> set = TextUtil::wordSet({"a", "an", "the", "and", "or", "but", "of", "to", "in",
        "on", "at", "for", "with", "is", "are", "was", "were", "be", "been", "am", "do", "does", "did", "that",
        "this", "it", "its", "i", "me", "my", "we", "our", "you", "your", "he", "she", "they", "them", "his", "her",
        "their", "would", "could", "should", "will", "can", "may", "might", "so", "then", "also", "just", "um",
        "uh", "er", "ah", "hmm", "like", "really", "actually"});
    return set;
}

const QHash<QString, QString>& secondToFirst()
{
    static const QHash<QString, QString> map{
        {QStringLiteral("you"), QStringLiteral("i")},
        {QStringLiteral("your"), QStringLiteral("my")},
        {QStringLiteral("yours"), QStringLiteral("mine")},
        {QStringLiteral("you're"), QStringLiteral("i'm")},
        {QStringLiteral("you've"), QStringLiteral("i've")},
        {QStringLiteral("you'll"), QStringLiteral("i'll")},
        {QStringLiteral("you'd"), QStringLiteral("i'd")},
        {QStringLiteral("yourself"), QStringLiteral("myself")},
        {QStringLiteral("you are"), QStringLiteral("i am")},
        {QStringLiteral("you were"), QStringLiteral("i was")},
    };
    return map;
}

const QStringList& correctionCues()
{
    static const QStringList cues = list({" wait ", " wait,", " no,", " i mean ", " actually ", " scratch that",
        " or rather ", " sorry,", " sorry ", " make that ", " let me rephrase"});
    return cues;
}

const QStringList& takeBackCues()
{
    static const QStringList cues =
        list({" scratch that", " forget that", " never mind", " nevermind", " ignore that", " that's wrong"});
    return cues;
}

const QStringList& answerPhrases()
{
    static const QStringList phrases = list({"i'd be happy to", "i can help", "i cannot", "i can't help",
        "i'm sorry", "as an ai", "please provide", "let me know if"});
    return phrases;
}

const QStringList& answerOpeners()
{
    static const QStringList openers = list({"sure", "certainly", "of course", "here's", "here is", "okay", "ok,"});
    return openers;
}

const QStringList& wrapperTopics()
{
    static const QStringList topics =
        list({"clean", "rewrit", "revis", "correct", "format", "tidi", "the text", "your text"});
    return topics;
}

const QStringList& firstPersonContractions()
{
    static const QStringList words = list({"I'm", "I'll", "I've", "I'd"});
    return words;
}

namespace {

// Calls `found(start, end)` for each word of the text: a run of letters,
// numbers and apostrophes, whole graphemes.
template <typename Found>
void forEachWord(const QString& text, Found found)
{
    qsizetype start = -1;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype next = TextUtil::graphemeEnd(text, i);
        const char32_t c = TextUtil::codePointAt(text, i);
        const bool word = TextUtil::isLetterOrNumeric(c) || c == U'\'' || c == U'\u2019';
        if (word && start < 0)
            start = i;
        if (!word && start >= 0) {
            found(start, i);
            start = -1;
        }
        i = next;
    }
    if (start >= 0)
        found(start, text.size());
}

} // namespace

QList<WordToken> wordTokens(const QString& text)
{
    QList<WordToken> tokens;
    forEachWord(text, [&](qsizetype start, qsizetype end) {
        WordToken token;
        token.text = text.mid(start, end - start);
        token.lower = lowered(token.text);
        token.start = start;
        token.end = end;
        tokens.append(std::move(token));
    });
    return tokens;
}

QSet<QString> words(const QString& text)
{
    const QStringList pieces = runs(TextUtil::toLower(text), true);
    return QSet<QString>(pieces.begin(), pieces.end());
}

QStringList contentWords(const QString& text)
{
    QStringList out;
    for (QString& word : runs(TextUtil::toLower(text), true)) {
        if (!functionWords().contains(word))
            out.append(std::move(word));
    }
    return out;
}

QStringList sentences(const QString& text)
{
    QStringList out;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'.' || c == u'!' || c == u'?') {
            const QString sentence = trimmed(text.mid(start, i + 1 - start));
            if (!sentence.isEmpty())
                out.append(sentence);
            start = i + 1;
        }
    }
    const QString rest = trimmed(text.mid(start));
    if (!rest.isEmpty())
        out.append(rest);
    return out;
}

namespace {

// The rows of the longest-common-subsequence table of the reversed word lists,
// one bit a cell (the bit-parallel method): bit c of row t is clear where
// the common length of a's last t words and b's last c + 1 words is one more
// than with b's last c words. So L(i, j), the common length of a[i..] and
// b[j..], is the number of clear bits below m - j in row n - i.
class SuffixTable {
public:
    SuffixTable(const std::vector<int>& a, const std::vector<int>& b, int symbols)
        : m_n(qsizetype(a.size())), m_m(qsizetype(b.size())), m_words((m_m + 63) / 64)
    {
        std::vector<quint64> masks(size_t(symbols * m_words), 0);
        for (qsizetype j = 0; j < m_m; ++j) {
            const qsizetype bit = m_m - 1 - j;
            masks[size_t(b[size_t(j)] * m_words + bit / 64)] |= quint64(1) << (bit % 64);
        }
        m_rows.assign(size_t((m_n + 1) * m_words), ~quint64(0));
        for (qsizetype t = 1; t <= m_n; ++t) {
            const quint64* v = row(t - 1);
            quint64* out = &m_rows[size_t(t * m_words)];
            const int symbol = a[size_t(m_n - t)];
            if (symbol < 0) {
                std::copy(v, v + m_words, out);
                continue;
            }
            const quint64* match = &masks[size_t(symbol * m_words)];
            quint64 carry = 0;
            for (qsizetype w = 0; w < m_words; ++w) {
                const quint64 u = v[w] & match[w];
                const quint64 sum = v[w] + u;
                const quint64 total = sum + carry;
                carry = quint64(sum < v[w]) | quint64(total < sum);
                out[w] = total | (v[w] & ~match[w]);
            }
        }
    }

    // L(i, j) for 0 <= i <= n, 0 <= j <= m. The walk asks about two
    // neighbouring rows at a time with columns only going down, so each of the
    // two cached counts moves one column at a time and a row is counted
    // afresh only when the walk reaches it.
    int common(qsizetype i, qsizetype j)
    {
        const qsizetype t = m_n - i;
        const qsizetype c = m_m - j;
        Count* count = m_counts[0].row == t ? &m_counts[0] : m_counts[1].row == t ? &m_counts[1] : nullptr;
        if (!count)
            count = m_counts[0].row > m_counts[1].row ? &m_counts[0] : &m_counts[1];
        if (count->row != t || count->column < c)
            recount(*count, t, c);
        const quint64* r = row(t);
        while (count->column > c) {
            --count->column;
            if (!((r[count->column / 64] >> (count->column % 64)) & 1))
                --count->zeros;
        }
        return count->zeros;
    }

private:
    struct Count {
        qsizetype row = std::numeric_limits<qsizetype>::max();   // none yet
        qsizetype column = 0;
        int zeros = 0;
    };

    const quint64* row(qsizetype t) const { return &m_rows[size_t(t * m_words)]; }

    void recount(Count& count, qsizetype t, qsizetype c) const
    {
        const quint64* r = row(t);
        int ones = 0;
        for (qsizetype w = 0; w < c / 64; ++w)
            ones += std::popcount(r[w]);
        if (c % 64)
            ones += std::popcount(r[c / 64] & ((quint64(1) << (c % 64)) - 1));
        count = {t, c, int(c) - ones};
    }

    qsizetype m_n;
    qsizetype m_m;
    qsizetype m_words;
    std::vector<quint64> m_rows;
    Count m_counts[2];
};

} // namespace

QList<std::pair<int, int>> alignedPairs(const QStringList& a, const QStringList& b)
{
    const qint64 n = a.size();
    const qint64 m = b.size();
    if (n == 0 || m == 0 || n * m > alignmentCap)
        return {};

    // Words as numbers; a word of a that b never has matches nothing.
    QHash<QString, int> ids;
    std::vector<int> bs(static_cast<size_t>(m));
    for (qint64 j = 0; j < m; ++j) {
        auto id = ids.constFind(b[j]);
        if (id == ids.constEnd())
            id = ids.insert(b[j], int(ids.size()));
        bs[size_t(j)] = *id;
    }
    std::vector<int> as(static_cast<size_t>(n));
    for (qint64 i = 0; i < n; ++i)
        as[size_t(i)] = ids.value(a[i], -1);

    // Walk from the start: a matching word is taken; otherwise the step that
    // keeps the most words in common, skipping a's word on a tie.
    SuffixTable table(as, bs, int(ids.size()));
    QList<std::pair<int, int>> pairs;
    qint64 i = 0;
    qint64 j = 0;
    while (i < n && j < m) {
        if (as[size_t(i)] == bs[size_t(j)]) {
            pairs.append({int(i), int(j)});
            ++i;
            ++j;
        } else if (table.common(i + 1, j) < table.common(i, j + 1)) {
            ++j;
        } else {
            ++i;
        }
    }
    return pairs;
}

QList<Gap> gaps(const QStringList& raw, const QStringList& cleaned)
{
    QList<std::pair<int, int>> pairs = alignedPairs(raw, cleaned);
    if (pairs.isEmpty())
        return {};
    pairs.append({int(raw.size()), int(cleaned.size())});
    QList<Gap> out;
    int r = 0;
    int c = 0;
    for (const auto& [p, q] : pairs) {
        if (r < p || c < q)
            out.append(Gap{{r, p}, {c, q}});
        r = p + 1;
        c = q + 1;
    }
    return out;
}

bool tooLongToAlign(const QString& raw, const QString& cleaned)
{
    qint64 said = 0;
    qint64 written = 0;
    forEachWord(raw, [&](qsizetype, qsizetype) { ++said; });
    forEachWord(cleaned, [&](qsizetype, qsizetype) { ++written; });
    return said * written > alignmentCap;
}

} // namespace CleanupGuard
