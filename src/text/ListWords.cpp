#include "text/ListWords.h"

#include "text/TextUtil.h"

namespace ListWords {

namespace {

// Runs of characters that pass `keep`, judged by each character's first
// code point; the first `most` of them when `most` is not negative.
QStringList runs(const QString& text, bool (*keep)(char32_t), qsizetype most = -1)
{
    QStringList out;
    qsizetype start = -1;
    for (qsizetype i = 0; i < text.size() && out.size() != most;) {
        const qsizetype next = TextUtil::graphemeEnd(text, i);
        if (keep(TextUtil::codePointAt(text, i))) {
            if (start < 0)
                start = i;
        } else if (start >= 0) {
            out.append(text.mid(start, i - start));
            start = -1;
        }
        i = next;
    }
    if (start >= 0 && out.size() != most)
        out.append(text.mid(start));
    return out;
}

} // namespace

QStringList blankWords(const QString& text)
{
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QStringList whitespaceWords(const QString& text)
{
    return TextUtil::splitWords(text);
}

QStringList letterWords(const QString& text, qsizetype most)
{
    return runs(text, [](char32_t c) { return c == '\'' || TextUtil::isLetterOrNumeric(c); }, most);
}

QStringList itemWords(const QString& text)
{
    return runs(text, TextUtil::isLetterOrNumeric);
}

QString trimmedBlanks(const QString& text)
{
    return TextUtil::trimmed(text, TextUtil::isSpaceOrTab);
}

QString trimmedSpace(const QString& text)
{
    return TextUtil::trimmed(text);
}

QString capitalizedItem(const QString& text)
{
    if (text.isEmpty())
        return text;
    qsizetype i = TextUtil::graphemeEnd(text, 0);
    while (i < text.size()) {
        const char32_t c = TextUtil::codePointAt(text, i);
        if (TextUtil::isWhitespace(c))
            break;
        if (TextUtil::isUppercase(c))
            return text;
        i = TextUtil::graphemeEnd(text, i);
    }
    return TextUtil::upperCharacterAt(text, 0);
}

} // namespace ListWords
