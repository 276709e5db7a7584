// Words, tokens, sentences, alignment and the fixed word lists of the guards.
#include "llm/CleanupGuard.h"
#include "llm/CleanupGuardText.h"

#include "text/TextUtil.h"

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

QList<WordToken> wordTokens(const QString& text)
{
    QList<WordToken> tokens;
    qsizetype start = -1;
    auto close = [&](qsizetype end) {
        WordToken token;
        token.text = text.mid(start, end - start);
        token.lower = lowered(token.text);
        token.start = start;
        token.end = end;
        tokens.append(std::move(token));
        start = -1;
    };
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype next = TextUtil::graphemeEnd(text, i);
        const char32_t c = TextUtil::codePointAt(text, i);
        const bool word = TextUtil::isLetterOrNumeric(c) || c == U'\'' || c == U'\u2019';
        if (word && start < 0)
            start = i;
        if (!word && start >= 0)
            close(i);
        i = next;
    }
    if (start >= 0)
        close(text.size());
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

QList<std::pair<int, int>> alignedPairs(const QStringList& a, const QStringList& b)
{
    const qint64 n = a.size();
    const qint64 m = b.size();
    if (n == 0 || m == 0 || n * m > alignmentCap)
        return {};
    const qint64 width = m + 1;
    std::vector<quint32> table(size_t((n + 1) * width), 0);
    auto cell = [&](qint64 i, qint64 j) -> quint32& { return table[size_t(i * width + j)]; };
    for (qint64 i = n - 1; i >= 0; --i) {
        for (qint64 j = m - 1; j >= 0; --j) {
            cell(i, j) = a[i] == b[j] ? cell(i + 1, j + 1) + 1 : std::max(cell(i + 1, j), cell(i, j + 1));
        }
    }
    QList<std::pair<int, int>> pairs;
    qint64 i = 0;
    qint64 j = 0;
    while (i < n && j < m) {
        if (a[i] == b[j]) {
            pairs.append({int(i), int(j)});
            ++i;
            ++j;
        } else if (cell(i + 1, j) < cell(i, j + 1)) {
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
    return qint64(wordTokens(raw).size()) * qint64(wordTokens(cleaned).size()) > alignmentCap;
}

} // namespace CleanupGuard
