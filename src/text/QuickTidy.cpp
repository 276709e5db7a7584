#include "text/QuickTidy.h"

#include "text/TextUtil.h"

#include <QSet>
#include <QStringList>

namespace QuickTidy {

namespace {

const QSet<QString>& questionStarts()
{
    static const QSet<QString> set = TextUtil::wordSet({
        "who", "what", "when", "where", "why", "how", "which", "is", "are", "am", "was", "were",
        "can", "could", "should", "would", "will", "do", "does", "did", "has", "have", "had", "may",
        "might", "shall", "isn't", "aren't", "can't", "won't", "don't", "doesn't", "didn't",
    });
    return set;
}

const QSet<QString>& cannotEnd()
{
    static const QSet<QString> set = TextUtil::wordSet({
        "and", "or", "but", "the", "a", "an", "to", "of", "because", "with", "for", "is", "if",
        "which", "when", "so", "then", "your", "my", "our", "their", "in", "on", "at", "do",
    });
    return set;
}

// Lower-cased, keeping only letters and the straight apostrophe.
QString bare(const QString& word)
{
    const QString lower = TextUtil::toLower(word);
    QString out;
    out.reserve(lower.size());
    for (qsizetype i = 0; i < lower.size();) {
        const qsizetype end = TextUtil::graphemeEnd(lower, i);
        const char32_t c = TextUtil::codePointAt(lower, i);
        if (c == '\'' || TextUtil::isLetter(c))
            out += QStringView(lower).mid(i, end - i);
        i = end;
    }
    return out;
}

} // namespace

QString apply(const QString& text)
{
    QString tidy = TextUtil::trimmed(text);
    const QStringList words = TextUtil::splitWords(tidy);
    if (words.isEmpty())
        return text;

    const char32_t last = TextUtil::codePointAt(tidy, TextUtil::graphemeStart(tidy, tidy.size()));
    bool fullStop = words.size() >= 4 && TextUtil::isLetterOrNumeric(last)
        && !cannotEnd().contains(bare(words.last()));
    for (qsizetype i = 0; i < 3 && fullStop; ++i)
        fullStop = !questionStarts().contains(bare(words[i]));
    if (fullStop)
        tidy += QLatin1Char('.');

    if (TextUtil::isLowercaseLetter(TextUtil::codePointAt(tidy, 0))
        && TextUtil::allCharacters(words.first(), TextUtil::isLowercaseLetter))
        tidy = TextUtil::upperCharacterAt(tidy, 0);
    return tidy;
}

} // namespace QuickTidy
