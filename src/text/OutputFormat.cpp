#include "text/OutputFormat.h"

#include "text/TextUtil.h"

namespace OutputFormat {

QSet<QString> Options::properNounsFrom(const QStringList& terms)
{
    QSet<QString> set;
    for (const QString& term : terms) {
        const QStringList pieces = term.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (pieces.isEmpty())
            continue;
        const QString& word = pieces.first();
        if (TextUtil::isUppercaseLetter(TextUtil::codePointAt(word, 0)))
            set.insert(TextUtil::toLower(word));
    }
    return set;
}

QString lowercasingFirst(const QString& text, const QSet<QString>& keeping)
{
    qsizetype start = 0;
    while (start < text.size() && TextUtil::isWhitespace(TextUtil::codePointAt(text, start)))
        start += TextUtil::codePointAt(text, start) > 0xFFFF ? 2 : 1;
    if (start >= text.size() || !TextUtil::isUppercaseLetter(TextUtil::codePointAt(text, start)))
        return text;

    qsizetype end = start;
    while (end < text.size() && !TextUtil::isWhitespace(TextUtil::codePointAt(text, end)))
        end = TextUtil::graphemeEnd(text, end);
    const QString word = text.mid(start, end - start);

    // Acronyms keep their case: "NASA", "U.S.", "OK" (a lone "A" is none).
    int letters = 0;
    bool allUpper = true;
    qsizetype runEnd = -1; // end of the leading run of letters and digits
    for (qsizetype i = 0; i < word.size(); i = TextUtil::graphemeEnd(word, i)) {
        const char32_t c = TextUtil::codePointAt(word, i);
        if (TextUtil::isLetter(c)) {
            ++letters;
            allUpper = allUpper && TextUtil::isUppercase(c);
        }
        if (runEnd < 0 && !TextUtil::isLetterOrNumeric(c))
            runEnd = i;
    }
    if (letters > 1 && allUpper)
        return text;
    if (keeping.contains(TextUtil::toLower(runEnd < 0 ? word : word.left(runEnd))))
        return text;
    if (word == QLatin1String("I") || word.startsWith(QLatin1String("I'")) || word.startsWith(QString::fromUtf8("I’")))
        return text;
    return TextUtil::lowerCharacterAt(text, start);
}

QString droppingTrailingPeriod(const QString& text)
{
    QString working = TextUtil::trimmedEnd(text, TextUtil::isWhitespace);
    if (working.size() <= 1 || !working.endsWith(QLatin1Char('.')))
        return text;
    working.chop(1);
    const QStringList words = TextUtil::splitWords(working);
    if (!words.isEmpty() && words.last().contains(QLatin1Char('.')))
        return text;
    return TextUtil::trimmedEnd(working, TextUtil::isWhitespace);
}

} // namespace OutputFormat
