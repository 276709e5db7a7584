#include "llm/CleanupGuard.h"

#include <QHash>
#include <QStringList>

#include <algorithm>

namespace CleanupGuard {

bool looksDegenerate(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;

    QStringList lines;
    for (const QString& piece : trimmed.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // whitespace but not newlines: the pieces hold no line feed any more
        const QString line = piece.trimmed();
        if (!line.isEmpty())
            lines.append(line);
    }
    if (lines.size() >= 4) {
        QHash<QString, int> counts;
        int most = 0;
        for (const QString& line : lines)
            most = std::max(most, ++counts[line]);
        if (most >= 4)
            return true;
    }

    QStringList words;
    QString current;
    const QString lower = trimmed.toLower();
    for (qsizetype i = 0; i < lower.size(); ++i) {
        const char32_t c = lower.at(i).isHighSurrogate() && i + 1 < lower.size()
            ? QChar::surrogateToUcs4(lower.at(i), lower.at(i + 1))
            : char32_t(lower.at(i).unicode());
        const int width = c > 0xFFFF ? 2 : 1;
        if (QChar::isLetterOrNumber(c)) {
            current += lower.mid(i, width);
        } else if (!current.isEmpty()) {
            words.append(current);
            current.clear();
        }
        i += width - 1;
    }
    if (!current.isEmpty())
        words.append(current);
    if (words.size() > 11) {
        QHash<QString, int> counts;
        int most = 0;
        for (const QString& word : words)
            most = std::max(most, ++counts[word]);
        if (double(most) / double(words.size()) > 0.4)
            return true;
    }
    return false;
}

} // namespace CleanupGuard
