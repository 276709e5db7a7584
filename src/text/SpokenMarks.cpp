#include "text/SpokenMarks.h"

#include "text/Regex.h"
#include "text/TextUtil.h"

#include <QStringList>

namespace SpokenMarks {

namespace {

const Regex& slashPattern()
{
    static const Regex re(QString::fromUtf8(R"(\b([A-Za-z0-9][\w'’.\-]*)\s+slash\s+([A-Za-z0-9][\w'’\-]*))"),
        Regex::CaseInsensitive);
    return re;
}

// Where a slash match can start, and the run its first group spans.
const Regex& slashStart()
{
    static const Regex re(QStringLiteral(R"(\b[A-Za-z0-9])"), Regex::CaseInsensitive);
    return re;
}

const Regex& slashRun()
{
    static const Regex re(QString::fromUtf8(R"([\w'’.\-]+)"), Regex::CaseInsensitive);
    return re;
}

const Regex& danglingSlash()
{
    static const Regex re(QStringLiteral(R"(/slash\s+)"), Regex::CaseInsensitive);
    return re;
}

const Regex& numericColon()
{
    static const Regex re(QStringLiteral(R"((\d)\s+colon\s+(\d))"), Regex::CaseInsensitive);
    return re;
}

const Regex& periodPattern()
{
    static const Regex re(QString::fromUtf8(R"(\b([\w'’]+),?\s+period\b\.?(?=\s*$|\s+[A-Z]))"));
    return re;
}

const Regex& periodStart()
{
    static const Regex re(QString::fromUtf8(R"(\b[\w'’])"));
    return re;
}

const Regex& periodRun()
{
    static const Regex re(QString::fromUtf8(R"([\w'’]+)"));
    return re;
}

const QSet<QString>& notBeforeSlash()
{
    static const QSet<QString> set = TextUtil::wordSet({
        "to", "will", "would", "could", "should", "can", "must", "might", "may", "i", "we", "they",
        "you", "he", "she", "it", "who", "that", "don't", "didn't", "won't", "forward", "back",
        "backward", "a", "an", "the", "word", "say", "says", "said", "saying", "type", "typed",
        "typing", "called",
    });
    return set;
}

const QSet<QString>& notAfterSlash()
{
    static const QSet<QString> set = TextUtil::wordSet({
        "and", "then", "there", "when", "where", "or", "is", "it", "that", "in", "on", "to", "if",
        "but", "the", "a", "so", "because", "which", "was", "are",
    });
    return set;
}

const QSet<QString>& pathPrepositions()
{
    static const QSet<QString> set = TextUtil::wordSet({
        "under", "at", "in", "on", "from", "into", "by", "with", "of", "for",
    });
    return set;
}

const QSet<QString>& keepBeforePeriod()
{
    static const QSet<QString> set = TextUtil::wordSet({
        "the", "a", "an", "this", "that", "each", "every", "same", "time", "review", "assessment",
        "grace", "trial", "billing", "waiting", "notice", "retention", "probation", "probationary",
        "warranty", "cooling", "pay", "reporting", "long", "short", "brief", "extended", "whole",
        "entire", "first", "last", "next", "second", "third", "per", "of", "any", "some", "what",
        "which", "no", "one", "two", "three", "four", "five", "six", "lookback", "testing", "test",
        "freeze", "blackout", "busy", "slow", "quiet", "rest", "incubation", "class", "lunch",
        "comment", "holiday", "maintenance",
    });
    return set;
}

bool isSpace(char32_t c)
{
    return TextUtil::isWhitespace(c) || TextUtil::isSpaceOrNewline(c);
}

// Where a match can start: both patterns are a word run, whitespace and the
// spoken word, so a match starts in the unbroken piece of text before the
// whitespace before an occurrence of the word. Ordered and disjoint.
QList<std::pair<qsizetype, qsizetype>> startWindows(const QString& text, QLatin1String word, Qt::CaseSensitivity cs)
{
    QList<std::pair<qsizetype, qsizetype>> windows;
    for (qsizetype q = text.indexOf(word, 0, cs); q >= 0; q = text.indexOf(word, q + 1, cs)) {
        qsizetype b = q;
        while (b > 0 && isSpace(TextUtil::codePointBefore(text, b)))
            b -= TextUtil::codePointBefore(text, b) > 0xFFFF ? 2 : 1;
        if (b == q)
            continue;
        qsizetype a = b;
        while (a > 0 && !isSpace(TextUtil::codePointBefore(text, a)))
            a -= TextUtil::codePointBefore(text, a) > 0xFFFF ? 2 : 1;
        if (!windows.isEmpty() && a <= windows.last().second)
            windows.last().second = q;
        else
            windows.append({ a, q });
    }
    return windows;
}

// Rewrites each match through `transform`, which sees the capture texts
// (group 0 first, "" for a group that took no part) and may keep the match.
// Matches are only looked for where they can start, and with run skipping,
// so a long transcript or a long unbroken run ("a-a-a-…") stays linear.
QString replace(const Regex& regex, const Regex& start, const Regex& run, QLatin1String word,
    Qt::CaseSensitivity cs, const QString& text,
    const std::function<std::optional<QString>(const QStringList&)>& transform)
{
    QList<RegexMatch> matches;
    qsizetype matchedTo = 0;
    for (const auto& [from, to] : startWindows(text, word, cs)) {
        if (to <= matchedTo)
            continue;
        const auto found = regex.matchAllSkippingRuns(text, start, run, std::max(from, matchedTo), to);
        if (!found.isEmpty()) {
            matches.append(found);
            matchedTo = found.last().end();
        }
    }
    return Regex::replaceEach(text, matches, [&](const RegexMatch& match) {
        QStringList groups;
        for (int g = 0; g <= match.groupCount(); ++g)
            groups.append(match.captured(g));
        return transform(groups);
    });
}

} // namespace

QString slash(const QString& text)
{
    if (!text.contains(QLatin1String("slash"), Qt::CaseInsensitive)
        && !text.contains(QLatin1String(" colon "), Qt::CaseInsensitive))
        return text;

    QString current = text;
    for (int pass = 0; pass < 4; ++pass) {
        const QString next = replace(slashPattern(), slashStart(), slashRun(), QLatin1String("slash"), Qt::CaseInsensitive, current, [](const QStringList& g) -> std::optional<QString> {
            const QString& before = g[1];
            const QString& after = g[2];
            const QString beforeLower = TextUtil::toLower(before);
            if (notBeforeSlash().contains(beforeLower) || notAfterSlash().contains(TextUtil::toLower(after)))
                return std::nullopt;
            const QLatin1String mark = pathPrepositions().contains(beforeLower) ? QLatin1String(" /") : QLatin1String("/");
            return before + mark + after;
        });
        if (next == current)
            break;
        current = next;
    }
    current = danglingSlash().replaceAll(current, QStringLiteral("/"));
    return numericColon().replaceAll(current, QStringLiteral("$1:$2"));
}

QString period(const QString& text)
{
    if (!text.contains(QLatin1String("period")))
        return text;
    return replace(periodPattern(), periodStart(), periodRun(), QLatin1String("period"), Qt::CaseSensitive, text, [](const QStringList& g) -> std::optional<QString> {
        if (keepBeforePeriod().contains(TextUtil::toLower(g[1])))
            return std::nullopt;
        return g[1] + QLatin1Char('.');
    });
}

} // namespace SpokenMarks
