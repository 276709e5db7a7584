#include "text/RestartRepair.h"

#include "text/TextUtil.h"
#include "text/WordTokenizer.h"

#include <QList>
#include <QSet>

#include <optional>

namespace RestartRepair {

namespace {

using WordTokenizer::Token;
using WordTokenizer::TokenClass;

const QSet<QString>& subordinators()
{
    static const QSet<QString> set {
        QStringLiteral("because"), QStringLiteral("since"), QStringLiteral("although"),
        QStringLiteral("though"), QStringLiteral("unless"), QStringLiteral("whereas"),
    };
    return set;
}

struct Words {
    const QList<Token>& toks;
    QList<qsizetype> positions; // token positions of the words
    QStringList lower;          // lower-cased text of each word

    qsizetype size() const { return positions.size(); }
    const QString& text(qsizetype i) const { return toks[positions[i]].word; }
};

bool startsUppercase(const QString& word)
{
    return !word.isEmpty() && TextUtil::isUppercase(TextUtil::codePointAt(word, 0));
}

// A capitalised restart of a phrase begun two to four words earlier.
std::optional<qsizetype> restartStart(qsizetype i, const Words& words, const QList<Token>& toks)
{
    const QString& w = words.text(i);
    if (w == QLatin1String("I") || !startsUppercase(w) || i + 1 >= words.size())
        return std::nullopt;
    const QString& next = words.lower[i + 1];
    std::optional<qsizetype> k;
    for (qsizetype j = i - 2; j >= std::max<qsizetype>(0, i - 4); --j) {
        if (words.lower[j] == words.lower[i]) {
            k = j;
            break;
        }
    }
    if (!k)
        return std::nullopt;
    for (qsizetype t = words.positions[*k]; t < words.positions[i]; ++t) {
        if (toks[t].tag == TokenClass::SentenceTerminator || toks[t].word == QLatin1String(","))
            return std::nullopt;
    }
    bool nextInBetween = false;
    for (qsizetype j = *k + 1; j < i; ++j) {
        if (startsUppercase(words.text(j)))
            return std::nullopt;
        if (words.lower[j] == next)
            nextInBetween = true;
    }
    if (!nextInBetween)
        return std::nullopt;
    return words.positions[*k];
}

bool hasNumeric(const QString& word)
{
    for (qsizetype p = 0; p < word.size();) {
        const char32_t c = TextUtil::codePointAt(word, p);
        if (TextUtil::isNumeric(c))
            return true;
        p += c > 0xFFFF ? 2 : 1;
    }
    return false;
}

// The same two words said twice in a row.
std::optional<qsizetype> echoStart(qsizetype i, const Words& words, const QList<Token>&)
{
    if (i < 3)
        return std::nullopt;
    for (qsizetype j = i - 2; j <= i; ++j) {
        if (words.positions[j] != words.positions[j - 1] + 1)
            return std::nullopt;
    }
    const QString& a = words.lower[i - 3];
    const QString& b = words.lower[i - 2];
    if (a != words.lower[i - 1] || b != words.lower[i] || a == b)
        return std::nullopt;
    for (qsizetype j = i - 3; j <= i; ++j) {
        if (hasNumeric(words.text(j)))
            return std::nullopt;
    }
    return words.positions[i - 3];
}

// The kept word takes over the initial case of the word it replaces, unless
// it is an acronym or "I".
QString recased(const QString& kept, const QString& replaced)
{
    if (kept.isEmpty() || replaced.isEmpty() || kept == QLatin1String("I"))
        return kept;
    if (TextUtil::graphemeCount(kept) >= 2 && kept == TextUtil::toUpper(kept))
        return kept;
    return startsUppercase(replaced) ? TextUtil::upperCharacterAt(kept, 0) : TextUtil::lowerCharacterAt(kept, 0);
}

} // namespace

QString apply(const QString& text)
{
    const QList<Token> toks = WordTokenizer::tokenize(text);
    Words words { toks, {}, {} };
    for (qsizetype t = 0; t < toks.size(); ++t) {
        if (!toks[t].isPunctuation()) {
            words.positions.append(t);
            words.lower.append(TextUtil::toLower(toks[t].word));
        }
    }
    if (words.size() < 2)
        return text;

    struct Cut {
        qsizetype start;
        qsizetype end;
    };
    QList<Cut> cuts;
    for (qsizetype i = 1; i < words.size(); ++i) {
        const qsizetype end = words.positions[i];
        std::optional<Cut> cut;
        if (const auto start = restartStart(i, words, toks)) {
            cut = Cut { *start, end };
        } else if (const auto echo = echoStart(i, words, toks)) {
            cut = Cut { *echo, words.positions[i - 1] };
        } else {
            const qsizetype prev = words.positions[i - 1];
            const QString& a = words.lower[i - 1];
            const QString& b = words.lower[i];
            if (end == prev + 1 && a != b && subordinators().contains(a) && subordinators().contains(b))
                cut = Cut { prev, end };
        }
        if (cut && (cuts.isEmpty() || cut->start > cuts.last().end))
            cuts.append(*cut);
    }
    if (cuts.isEmpty())
        return text;

    // Cuts are ordered and disjoint, so the text is rebuilt front to back.
    QString out;
    out.reserve(text.size());
    qsizetype copied = 0;
    for (const Cut& cut : cuts) {
        const Token& first = toks[cut.start];
        const Token& kept = toks[cut.end];
        out += QStringView(text).mid(copied, first.start - copied);
        out += recased(kept.word, first.word);
        copied = kept.end;
    }
    out += QStringView(text).mid(copied);
    return out;
}

} // namespace RestartRepair
