#include "text/TimeEntry.h"

#include "text/ListShaper.h"
#include "text/ListWords.h"
#include "text/Regex.h"
#include "text/TextUtil.h"

#include <QSet>

namespace TimeEntry {

namespace {

using ListWords::blankWords;

const Regex& sentenceEnd()
{
    static const Regex re(QString::fromUtf8(R"((?<=[.!?])\s+(?=["“]?[A-Z]))"));
    return re;
}

const Regex& join()
{
    static const Regex re(QStringLiteral(R"(,?\s+(?:and then|and also|and|then)\s+(?=\S)|,\s+(?=\S))"),
        Regex::CaseInsensitive);
    return re;
}

const Regex& subject()
{
    static const Regex re(QString::fromUtf8(
        R"(^(?:I|we)(?:['’]ve| have)?(?: also| then| just)?(?: went ahead and| was able to| were able to)?\s+(?=\S))"),
        Regex::CaseInsensitive);
    return re;
}

const Regex& being()
{
    static const Regex re(QString::fromUtf8(R"(^(?:I['’]m|I am|we['’]re|we are)(?: also| still| now)?\s+(?=\w+ing\b))"),
        Regex::CaseInsensitive);
    return re;
}

const Regex& resolved()
{
    static const Regex re(QStringLiteral(R"(^(Resolved|Fixed) (?:the|this|that) (?:issue|problem) by (?:doing )?)"),
        Regex::CaseInsensitive);
    return re;
}

const Regex& byDoing()
{
    static const Regex re(QStringLiteral(R"(^((?:Assisted|Helped)\b.{0,60}? by) doing )"), Regex::CaseInsensitive);
    return re;
}

const QSet<QString>& fillerOnly()
{
    static const QSet<QString> set = TextUtil::wordSet({
        "okay", "ok", "so", "yeah", "yes", "um", "uh", "alright", "right", "and", "then", "also", "that's it",
        "that's all",
    });
    return set;
}

bool startsWith(const Regex& re, const QString& text)
{
    const auto m = re.firstMatch(text);
    return m && m->start() == 0;
}

bool opensOnAnAction(const QString& text)
{
    const QStringList words = blankWords(text);
    if (words.isEmpty())
        return false;
    return ListShaper::isPast(words[0]) || TextUtil::toLower(words[0]).endsWith(QLatin1String("ing"));
}

// The pieces around the matches as they stand: untrimmed, empty ones kept.
QStringList split(const QString& text, const Regex& pattern)
{
    QStringList pieces;
    qsizetype last = 0;
    for (const RegexMatch& m : pattern.matchAll(text)) {
        pieces.append(text.mid(last, m.start() - last));
        last = m.end();
    }
    pieces.append(text.mid(last));
    return pieces;
}

bool isCommaOrBlank(char32_t c) { return c == ',' || c == ' '; }

// The first `most` blank words, found without splitting the whole text.
QStringList firstBlankWords(QStringView text, qsizetype most)
{
    QStringList words;
    qsizetype i = 0;
    while (words.size() < most) {
        while (i < text.size() && text[i] == u' ')
            ++i;
        if (i >= text.size())
            break;
        const qsizetype end = text.indexOf(u' ', i);
        const qsizetype stop = end < 0 ? text.size() : end;
        words.append(text.mid(i, stop - i).toString());
        i = stop;
    }
    return words;
}

} // namespace

QString strippingLead(const QString& text)
{
    static const QStringList joiners {
        QStringLiteral("and then"), QStringLiteral("and also"), QStringLiteral("after that"), QStringLiteral("and"),
        QStringLiteral("then"), QStringLiteral("also"), QStringLiteral("so"), QStringLiteral("next"),
        QStringLiteral("finally"), QStringLiteral("plus"), QStringLiteral("okay"), QStringLiteral("ok"),
    };
    QString t = ListWords::trimmedSpace(text);
    for (bool again = true; again;) {
        again = false;
        // The longest joiner with its ", " fits in a short prefix.
        const QString lower = TextUtil::toLower(t.left(16));
        for (const QString& joiner : joiners) {
            if (lower.startsWith(joiner + QLatin1Char(' ')) || lower.startsWith(joiner + QStringLiteral(", "))) {
                t = TextUtil::trimmed(t.mid(joiner.size()), isCommaOrBlank);
                again = true;
                break;
            }
        }
    }
    if (const auto m = being().firstMatch(t); m && m->start() == 0)
        return t.mid(m->end());
    if (const auto m = subject().firstMatch(t); m && m->start() == 0)
        return t.mid(m->end());
    return t;
}

bool believable(const QStringList& segments)
{
    if (segments.size() < 2)
        return false;
    qsizetype actions = 0;
    for (const QString& segment : segments)
        actions += opensOnAnAction(strippingLead(segment)) ? 1 : 0;
    return 2 * actions >= segments.size();
}

std::optional<QString> tidy(const QString& piece)
{
    QString t = strippingLead(piece);
    while (!t.isEmpty() && QStringView(u".,;: ").contains(t.back()))
        t.chop(1);
    if (t.isEmpty() || fillerOnly().contains(TextUtil::toLower(t)))
        return std::nullopt;
    return ListWords::capitalizedItem(t);
}

QStringList entries(const QString& text)
{
    QStringList pieces;
    for (const QString& sentence : split(text, sentenceEnd())) {
        qsizetype cut = 0;
        for (const RegexMatch& m : join().matchAll(sentence)) {
            const QStringView left = QStringView(sentence).mid(cut, m.start() - cut);
            if (firstBlankWords(left, 3).size() < 3)
                continue;
            const QString rest = sentence.mid(m.end());
            const QStringList restWords = firstBlankWords(strippingLead(rest), 2);
            if (restWords.size() < 2)
                continue;
            if (startsWith(subject(), rest) || startsWith(being(), rest) || ListShaper::isPast(restWords[0])) {
                pieces.append(left.toString());
                cut = m.end();
            }
        }
        pieces.append(sentence.mid(cut));
    }
    QStringList out;
    for (const QString& piece : pieces) {
        if (auto entry = tidy(piece))
            out.append(*entry);
    }
    return out;
}

QString condense(const QString& entry)
{
    QString e = entry;
    if (const auto m = resolved().firstMatch(e); m && m->start() == 0)
        e = m->captured(1) + QStringLiteral(" by ") + e.mid(m->end());
    if (const auto m = byDoing().firstMatch(e); m && m->start() == 0)
        e = m->captured(1) + QLatin1Char(' ') + e.mid(m->end());
    return e;
}

QString render(const QStringList& entries)
{
    if (entries.isEmpty())
        return QString();
    if (entries.size() == 1) {
        const QString one = condense(entries[0]);
        return one.endsWith(QLatin1Char('?')) || one.endsWith(QLatin1Char('!')) ? one : one + QLatin1Char('.');
    }
    QStringList lines;
    for (const QString& entry : entries)
        lines.append(QStringLiteral("- ") + entry);
    return lines.join(QLatin1Char('\n'));
}

QString layout(const QString& text)
{
    const QString trimmed = ListWords::trimmedSpace(text);
    if (trimmed.isEmpty() || ListShaper::isBulleted(trimmed) || trimmed.contains(QLatin1Char('\n')))
        return text;
    return render(entries(trimmed));
}

} // namespace TimeEntry
