#include "text/ListShaper.h"

#include "text/ListWords.h"
#include "text/Regex.h"
#include "text/TextUtil.h"

#include <QHash>
#include <QSet>

namespace ListShaper {

namespace {

using ListWords::blankWords;
using ListWords::trimmedBlanks;
using ListWords::trimmedSpace;

const QSet<QString>& irregularPast()
{
    static const QSet<QString> set = TextUtil::wordSet({
        "ran", "set", "made", "did", "sent", "wrote", "built", "took", "got", "put", "found", "left", "gave", "went",
        "kept", "told", "reset", "rebuilt", "brought", "spoke", "met", "saw", "began", "held", "paid", "sold", "cut", "shut",
    });
    return set;
}

const QSet<QString>& notPast()
{
    static const QSet<QString> set = TextUtil::wordSet({
        "need", "speed", "feed", "indeed", "embed", "bed", "red", "shed", "seed", "proceed", "exceed", "succeed",
    });
    return set;
}

const QSet<QString>& clauseContinuations()
{
    static const QSet<QString> set = TextUtil::wordSet({
        "so", "but", "because", "which", "while", "although", "though", "since", "unless", "whereas", "if", "then",
    });
    return set;
}

const QSet<QString>& notPluralNouns()
{
    static const QSet<QString> set = TextUtil::wordSet({
        "is", "was", "as", "this", "has", "says", "does", "us", "its", "thus", "yes", "always", "perhaps", "unless",
    });
    return set;
}

const QSet<QString>& functionWords()
{
    static const QSet<QString> set = TextUtil::wordSet({
        "a", "an", "the", "and", "or", "but", "of", "to", "in", "on", "at", "for", "with", "is", "are", "was", "were",
        "be", "been", "am", "do", "does", "did", "that", "this", "it", "its", "i", "me", "my", "we", "our", "you",
        "your", "he", "she", "they", "them", "his", "her", "their", "would", "could", "should", "will", "can", "may",
        "might", "so", "then", "also", "just",
    });
    return set;
}

const QSet<QString>& itemStartCues()
{
    static const QSet<QString> set = TextUtil::wordSet({
        "first", "firstly", "second", "secondly", "third", "thirdly", "fourth", "fifth", "next", "finally", "lastly",
        "another", "additionally",
    });
    return set;
}

bool endsWithOneOf(const QString& text, QStringView marks)
{
    return !text.isEmpty() && marks.contains(text.back());
}

// Lower-cased, every character that `keep` refuses turned into a blank,
// with one blank at each end.
QString normalized(const QString& text, bool (*keep)(char32_t))
{
    const QString lower = TextUtil::toLower(text);
    QString out = QStringLiteral(" ");
    out.reserve(lower.size() + 2);
    for (qsizetype i = 0; i < lower.size();) {
        const qsizetype next = TextUtil::graphemeEnd(lower, i);
        if (keep(TextUtil::codePointAt(lower, i)))
            out += QStringView(lower).mid(i, next - i);
        else
            out += QLatin1Char(' ');
        i = next;
    }
    out += QLatin1Char(' ');
    return out;
}

bool isLetterOrNumber(char32_t c) { return TextUtil::isLetterOrNumeric(c); }
bool isLetterOrApostrophe(char32_t c) { return c == '\'' || TextUtil::isLetter(c); }

const Regex& announced()
{
    static const Regex re(QStringLiteral(R"(([^.!?\n]*?\b([\p{L}]+)):\s+([^.!?\n]+)([.!?]?))"));
    return re;
}

const Regex& sentenceEnd()
{
    static const Regex re(QString::fromUtf8(R"((?<=[.!?])\s+(?=["“]?[A-Z]))"));
    return re;
}

const Regex& logJoin()
{
    static const Regex re(QStringLiteral(R"(,? and (?=(?:I|[Ww]e) \w|\w+ed\b))"));
    return re;
}

// "i" or "we" before a past-tense verb, "" for a bare past-tense verb.
std::optional<QString> logOpener(const QString& entry)
{
    const QStringList words = blankWords(entry);
    if (words.size() >= 2) {
        const QString first = TextUtil::toLower(words[0]);
        if ((first == QLatin1String("i") || first == QLatin1String("we")) && isPast(words[1]))
            return first;
    }
    if (!words.isEmpty() && isPast(words[0]))
        return QString();
    return std::nullopt;
}

bool opensLikeAnEntry(const QString& entry)
{
    const QStringList words = blankWords(entry);
    return (words.size() > 0 && isPast(words[0])) || (words.size() > 1 && isPast(words[1]));
}

bool opensAnItem(const QString& segment)
{
    const QStringList words = ListWords::itemWords(TextUtil::toLower(segment));
    for (qsizetype i = 0; i < words.size() && i < 3; ++i) {
        if (itemStartCues().contains(words[i]))
            return true;
    }
    return false;
}

// Words of `from` (repeats counted) that occur nowhere in `in`.
qsizetype countMissing(const QStringList& from, const QStringList& in)
{
    const QSet<QString> present(in.begin(), in.end());
    qsizetype n = 0;
    for (const QString& word : from)
        n += present.contains(word) ? 0 : 1;
    return n;
}

// Whether the words that occur once on each side keep their order: a
// marking that moved the speaker's words around is no copy.
bool keepsOrder(const QStringList& base, const QStringList& copy)
{
    QHash<QString, qsizetype> baseCount, copyCount, basePosition;
    for (qsizetype i = 0; i < base.size(); ++i) {
        ++baseCount[base[i]];
        basePosition.insert(base[i], i);
    }
    for (const QString& word : copy)
        ++copyCount[word];
    qsizetype last = -1;
    for (const QString& word : copy) {
        if (baseCount.value(word) != 1 || copyCount.value(word) != 1)
            continue;
        const qsizetype at = basePosition.value(word);
        if (at < last)
            return false;
        last = at;
    }
    return true;
}

double allowance(qsizetype size)
{
    const double share = 0.05 * double(size);
    return share >= 2 ? share : 2;
}

} // namespace

bool wantsLists(const QString& mode, const QString& custom)
{
    const QString instructions = trimmedSpace(custom);
    if (instructions.isEmpty())
        return mode == QLatin1String("polished-bullets");
    static const QStringList noListPhrases {
        QStringLiteral("never a bullet"), QStringLiteral("never use bullet"), QStringLiteral("no bullets"),
        QStringLiteral("never bullet"), QStringLiteral("never a list"), QStringLiteral("never use lists"),
        QStringLiteral("no lists"), QStringLiteral("not a list"), QStringLiteral("avoid bullet"),
        QStringLiteral("avoid lists"), QStringLiteral("don't use bullet"), QStringLiteral("do not use bullet"),
        QStringLiteral("don't use lists"), QStringLiteral("do not use lists"),
    };
    const QString lower = TextUtil::toLower(instructions);
    for (const QString& phrase : noListPhrases) {
        if (lower.contains(phrase))
            return false;
    }
    return lower.contains(QLatin1String("bullet")) || lower.contains(QLatin1String(" list"));
}

bool isBulleted(const QString& text)
{
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& raw : lines) {
        const QString line = trimmedBlanks(raw);
        if (line.startsWith(QLatin1String("- ")) || line.startsWith(QLatin1String("* "))
            || line.startsWith(QString::fromUtf8("• ")))
            return true;
        qsizetype i = 0;
        while (i < line.size() && TextUtil::isNumeric(TextUtil::codePointAt(line, i)))
            i += TextUtil::codePointAt(line, i) > 0xFFFF ? 2 : 1;
        if (i > 0 && i + 1 < line.size() && (line[i] == u'.' || line[i] == u')') && line[i + 1] == u' ')
            return true;
    }
    return false;
}

bool isPast(QStringView word)
{
    QString w = TextUtil::trimmed(TextUtil::toLower(word.toString()), TextUtil::isPunctuation);
    if (w.startsWith(QLatin1String("re-")))
        w.remove(0, 3);
    if (w.endsWith(QLatin1String("ed")) && TextUtil::graphemeCount(w) >= 4 && !notPast().contains(w))
        return true;
    return irregularPast().contains(w);
}

bool continuesTheClause(const QString& text)
{
    const QStringList words = ListWords::letterWords(TextUtil::toLower(text), 2);
    if (words.isEmpty())
        return true;
    if (clauseContinuations().contains(words[0]))
        return true;
    if (words[0] == QLatin1String("and"))
        return words.size() > 1 && words[1] == QLatin1String("then");
    return false;
}

QStringList split(const QString& text, const Regex& pattern)
{
    QStringList pieces;
    qsizetype last = 0;
    auto add = [&](qsizetype from, qsizetype to) {
        const QString piece = trimmedSpace(text.mid(from, to - from));
        if (!piece.isEmpty())
            pieces.append(piece);
    };
    for (const RegexMatch& m : pattern.matchAll(text)) {
        add(last, m.start());
        last = m.end();
    }
    add(last, text.size());
    return pieces;
}

namespace {

bool endsAnnouncedStretch(QChar c) { return c == u'.' || c == u'!' || c == u'?'; }

// The matches of `announced`. A match lies inside one stretch between
// sentence marks (plus the closing mark) and needs a letter, a colon and
// whitespace there; other stretches are skipped, since trying every start in
// them costs time quadratic in their length.
QList<RegexMatch> announcedMatches(const QString& text)
{
    QList<RegexMatch> out;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        bool colon = false;
        for (; end < text.size() && !endsAnnouncedStretch(text[end]); ++end) {
            colon = colon
                || (text[end] == u':' && end > start && end + 1 < text.size()
                    && TextUtil::isLetter(TextUtil::codePointBefore(text, end))
                    && TextUtil::isWhitespace(TextUtil::codePointAt(text, end + 1)));
        }
        const qsizetype next = end < text.size() ? end + 1 : end;
        if (colon)
            out += announced().matchAll(text, start, next);
        start = next;
    }
    return out;
}

} // namespace

std::optional<QString> announcedRun(const QString& text)
{
    for (const RegexMatch& m : announcedMatches(text)) {
        const QString lead = TextUtil::toLower(m.captured(2));
        const bool plural = lead.endsWith(QLatin1Char('s')) && TextUtil::graphemeCount(lead) >= 4
            && !notPluralNouns().contains(lead);
        if (!plural && lead != QLatin1String("following"))
            continue;

        QStringList items = m.captured(3).split(QStringLiteral(", "));
        bool ok = items.size() >= 3;
        for (QString& item : items) {
            item = trimmedBlanks(item);
            ok = ok && !item.isEmpty();
        }
        if (!ok)
            continue;
        QString& lastItem = items.last();
        if (TextUtil::toLower(lastItem).startsWith(QLatin1String("and ")))
            lastItem.remove(0, 4);
        if (TextUtil::toLower(lastItem).startsWith(QLatin1String("or ")))
            lastItem.remove(0, 3);
        for (const QString& item : items) {
            if (blankWords(item).size() >= 13 || continuesTheClause(item))
                ok = false;
        }
        if (!ok)
            continue;

        const QString before = trimmedSpace(text.left(m.start()));
        const QString after = trimmedSpace(text.mid(m.end()));
        QStringList lines;
        for (const QString& item : items)
            lines.append(QStringLiteral("- ") + ListWords::capitalizedItem(item));
        QString out;
        if (!before.isEmpty())
            out += before + QStringLiteral("\n\n");
        out += trimmedBlanks(m.captured(1)) + QStringLiteral(":\n") + lines.join(QLatin1Char('\n'));
        if (!after.isEmpty())
            out += QStringLiteral("\n\n") + after;
        return out;
    }
    return std::nullopt;
}

std::optional<QString> workLog(const QString& text)
{
    if (text.contains(QLatin1Char('\n')))
        return std::nullopt;
    QStringList entries;
    for (const QString& sentence : split(text, sentenceEnd())) {
        const QStringList clauses = split(sentence, logJoin());
        bool allOpen = true;
        for (const QString& clause : clauses)
            allOpen = allOpen && logOpener(clause).has_value();
        if (allOpen)
            entries += clauses;
        else
            entries.append(sentence);
    }
    if (entries.size() < 3)
        return std::nullopt;
    const std::optional<QString> opener = logOpener(entries[0]);
    if (!opener)
        return std::nullopt;
    QStringList lines;
    for (const QString& entry : entries) {
        if (logOpener(entry) != opener || blankWords(entry).size() > 16 || entry.endsWith(QLatin1Char('?')))
            return std::nullopt;
    }
    for (const QString& entry : entries) {
        QString line = QStringLiteral("- ") + TextUtil::upperCharacterAt(entry, 0);
        if (!endsWithOneOf(entry, u".!"))
            line += QLatin1Char('.');
        lines.append(line);
    }
    return lines.join(QLatin1Char('\n'));
}

bool mightBeWorkLog(const QString& text)
{
    if (isBulleted(text))
        return false;
    const QStringList words = ListWords::whitespaceWords(text);
    if (words.size() < 18)
        return false;
    int openings = 0;
    bool atStart = true;
    for (const QString& word : words) {
        if (atStart) {
            const QString lower = TextUtil::toLower(word);
            if (lower == QLatin1String("and") || lower == QLatin1String("then"))
                continue;
            if (isPast(word))
                ++openings;
        }
        atStart = endsWithOneOf(word, u",.;!?");
    }
    return openings > 2;
}

bool isWorkLog(const QStringList& entries)
{
    if (entries.isEmpty())
        return false;
    const QStringList tested = logOpener(entries[0]) ? entries : entries.mid(1);
    if (tested.size() < 3)
        return false;
    qsizetype opening = 0;
    for (const QString& entry : tested) {
        if (blankWords(entry).size() > 24)
            return false;
        opening += opensLikeAnEntry(entry) ? 1 : 0;
    }
    return opening >= 3 && 3 * opening >= 2 * tested.size();
}

namespace {

QString tidyEntry(const QString& text, bool joiner)
{
    QString t = trimmedSpace(text);
    while (t.endsWith(QLatin1Char(',')) || t.endsWith(QLatin1Char(';')))
        t.chop(1);
    if (joiner) {
        const QString lower = TextUtil::toLower(t);
        for (const char* j : { "and then ", "and ", "then " }) {
            const QLatin1String prefix(j);
            if (lower.startsWith(prefix)) {
                t.remove(0, prefix.size());
                break;
            }
        }
    }
    if (!t.isEmpty() && !endsWithOneOf(t, u".!?:"))
        t += QLatin1Char('.');
    return TextUtil::upperCharacterAt(t, 0);
}

} // namespace

QString renderWorkLog(const QStringList& entries)
{
    if (entries.isEmpty())
        return QString();
    const bool leadIn = !logOpener(entries[0]).has_value();
    QStringList lines;
    for (qsizetype i = leadIn ? 1 : 0; i < entries.size(); ++i)
        lines.append(QStringLiteral("- ") + tidyEntry(entries[i], true));
    const QString list = lines.join(QLatin1Char('\n'));
    return leadIn ? tidyEntry(entries[0], false) + QStringLiteral("\n\n") + list : list;
}

QStringList contentWords(const QString& text)
{
    QStringList out;
    for (const QString& word : ListWords::letterWords(TextUtil::toLower(text))) {
        if (!functionWords().contains(word))
            out.append(word);
    }
    return out;
}

std::optional<QStringList> segments(const QString& base, const QString& marked, const Evidence& evidence)
{
    const QString separator = QString::fromUtf16(marker);
    if (!marked.contains(separator))
        return std::nullopt;
    QStringList pieces;
    for (const QString& raw : marked.split(separator)) {
        const QString piece = trimmedSpace(raw);
        if (!piece.isEmpty())
            pieces.append(piece);
    }
    if (pieces.size() < 2)
        return std::nullopt;
    for (const QString& piece : pieces) {
        if (ListWords::whitespaceWords(piece).size() < 3)
            return std::nullopt;
    }
    if (isBulleted(marked) || !evidence || !evidence(pieces))
        return std::nullopt;

    const QStringList b = contentWords(base);
    const QStringList s = contentWords(pieces.join(QLatin1Char(' ')));
    if (b.isEmpty() || s.isEmpty())
        return std::nullopt;
    if (double(countMissing(b, s)) > allowance(b.size()) || double(countMissing(s, b)) > allowance(s.size()))
        return std::nullopt;
    const double ratio = double(s.size()) / double(b.size());
    if (ratio < 0.85 || ratio > 1.15 || !keepsOrder(b, s))
        return std::nullopt;
    return pieces;
}

bool mightBeRundown(const QString& text)
{
    if (isBulleted(text) || ListWords::whitespaceWords(text).size() < 18)
        return false;
    static const QStringList cues = [] {
        QStringList list;
        for (const char* cue : { "first", "firstly", "second", "secondly", "third", "thirdly", "fourth", "fifth",
                 "next", "after that", "finally", "lastly", "also", "another thing", "a couple of things",
                 "a few things", "and then", "then", "here's what", "the steps are" })
            list.append(normalized(QString::fromUtf8(cue), isLetterOrNumber));
        return list;
    }();
    const QString normal = normalized(text, isLetterOrNumber);
    for (const QString& cue : cues) {
        if (normal.contains(cue))
            return true;
    }
    return announcesARun(text);
}

bool announcesARun(const QString& text)
{
    for (qsizetype colon = text.indexOf(QLatin1Char(':')); colon >= 0; colon = text.indexOf(QLatin1Char(':'), colon + 1)) {
        if (colon + 1 >= text.size() || text[colon + 1] != u' ')
            continue;
        int commas = 0;
        for (qsizetype i = colon + 1; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c == u'.' || c == u'!' || c == u'?' || c == u'\n')
                break;
            if (c == u',')
                ++commas;
        }
        if (commas >= 2)
            return true;
    }
    return false;
}

bool hasItemEvidence(const QStringList& segments)
{
    if (!segments.isEmpty() && segments[0].endsWith(QLatin1Char(':')))
        return true;
    QList<qsizetype> joins;
    for (qsizetype i = 0; i + 1 < segments.size(); ++i) {
        if (!endsWithOneOf(segments[i], u".!?"))
            joins.append(i);
    }
    if (joins.size() == 1)
        return false;
    if (joins.size() >= 2) {
        for (const qsizetype i : joins) {
            if (!endsWithOneOf(segments[i], u",;") || continuesTheClause(segments[i + 1]))
                return false;
        }
        return true;
    }
    if (segments.size() < 3)
        return false;
    for (qsizetype i = 1; i < segments.size(); ++i) {
        if (!opensAnItem(segments[i]))
            return false;
    }
    return true;
}

bool isAnnouncement(const QString& text)
{
    if (!endsWithOneOf(text, u".:!"))
        return false;
    const QString normal = normalized(text, isLetterOrApostrophe);
    for (const char* cue : { "a couple of things", "a couple things", "a few things", "several things",
             "here's what", "here is what", "the steps are", "the following" }) {
        if (normal.contains(QLatin1Char(' ') + QLatin1String(cue) + QLatin1Char(' ')))
            return true;
    }
    return false;
}

QString render(const QStringList& segments)
{
    const bool heading = !segments.isEmpty()
        && (segments[0].endsWith(QLatin1Char(':')) || isAnnouncement(segments[0]));
    const QStringList items = heading ? segments.mid(1) : segments;
    if (items.size() < 2)
        return segments.join(QLatin1Char(' '));
    QStringList lines;
    for (const QString& raw : items) {
        QString item = trimmedBlanks(raw);
        while (item.endsWith(QLatin1Char(',')) || item.endsWith(QLatin1Char(';')))
            item.chop(1);
        for (const char* j : { "and ", "And ", "or ", "Or " }) {
            const QLatin1String prefix(j);
            if (item.startsWith(prefix)) {
                if (item.size() > prefix.size())
                    item.remove(0, prefix.size());
                break;
            }
        }
        item = trimmedBlanks(item);
        if (!item.isEmpty() && TextUtil::isLowercaseLetter(TextUtil::codePointAt(item, 0)))
            item = TextUtil::upperCharacterAt(item, 0);
        lines.append(QStringLiteral("- ") + item);
    }
    const QString list = lines.join(QLatin1Char('\n'));
    return heading ? segments[0] + QLatin1Char('\n') + list : list;
}

} // namespace ListShaper
