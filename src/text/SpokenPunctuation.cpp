#include "text/SpokenPunctuation.h"

#include "text/TextUtil.h"

#include <algorithm>

namespace SpokenPunctuation {

namespace {

Token row(std::initializer_list<const char*> phrase, const QString& symbol, Kind kind)
{
    Token t;
    for (const char* word : phrase)
        t.phrase.append(QString::fromUtf8(word));
    t.symbol = symbol;
    t.kind = kind;
    return t;
}

// Longest phrases first; rows of equal length keep their table order.
const QList<Token>& ordered()
{
    static const QList<Token> list = [] {
        QList<Token> sorted = tokens();
        std::stable_sort(sorted.begin(), sorted.end(),
            [](const Token& a, const Token& b) { return a.phrase.size() > b.phrase.size(); });
        return sorted;
    }();
    return list;
}

bool isStrippable(char32_t c)
{
    static const QString set = QString::fromUtf8(".,!?;:\"“”'’()[]");
    return c <= 0xFFFF && set.contains(QChar(char16_t(c)));
}

// The form a word is compared in: lower-cased, recognizer punctuation trimmed.
QString normalized(const QString& word)
{
    return TextUtil::trimmed(TextUtil::toLower(word), isStrippable);
}

const Token* match(const QStringList& normalizedWords, qsizetype i)
{
    for (const Token& token : ordered()) {
        const qsizetype n = token.phrase.size();
        if (normalizedWords.size() - i < n)
            continue;
        bool equal = true;
        for (qsizetype j = 0; j < n && equal; ++j)
            equal = normalizedWords[i + j] == token.phrase[j];
        if (equal)
            return &token;
    }
    return nullptr;
}

bool endsWithAny(const QString& out, QLatin1String marks)
{
    return !out.isEmpty() && marks.contains(out.back());
}

void append(const Token& token, QString& out, QString& separator, bool& capitalizeNext)
{
    switch (token.kind) {
    case Kind::attaching:
        if (endsWithAny(out, QLatin1String(".,:;?!")))
            out.chop(1);
        out += token.symbol;
        separator = QStringLiteral(" ");
        capitalizeNext = token.symbol == QLatin1String(".") || token.symbol == QLatin1String("?")
            || token.symbol == QLatin1String("!");
        break;
    case Kind::lineBreak:
        if (!out.isEmpty()) {
            while (out.endsWith(QLatin1Char(' ')))
                out.chop(1);
            out += token.symbol;
        }
        separator.clear();
        capitalizeNext = true;
        break;
    case Kind::spaced:
        if (!out.isEmpty())
            out += QLatin1Char(' ');
        out += token.symbol;
        separator = QStringLiteral(" ");
        break;
    case Kind::openQuote:
        if (!out.isEmpty())
            out += separator;
        out += token.symbol;
        separator.clear();
        break;
    case Kind::closeQuote:
        if (out.endsWith(QLatin1Char(' ')))
            out.chop(1);
        out += token.symbol;
        separator = QStringLiteral(" ");
        break;
    }
}

// The rewritten line and whether it held a command.
std::pair<QString, bool> applyToLine(const QString& line)
{
    const QStringList words = TextUtil::split(line, [](char32_t c) { return c == ' ' || c == '\t'; });
    if (words.isEmpty())
        return { line, false };
    QStringList normalizedWords;
    normalizedWords.reserve(words.size());
    for (const QString& word : words)
        normalizedWords.append(normalized(word));

    QString out;
    QString separator;
    bool capitalizeNext = false;
    bool found = false;
    qsizetype i = 0;
    while (i < words.size()) {
        if (const Token* token = match(normalizedWords, i)) {
            append(*token, out, separator, capitalizeNext);
            i += token->phrase.size();
            found = true;
            continue;
        }
        QString word = words[i];
        if (capitalizeNext && TextUtil::isLowercaseLetter(TextUtil::codePointAt(word, 0)))
            word = TextUtil::upperCharacterAt(word, 0);
        capitalizeNext = false;
        if (!out.isEmpty())
            out += separator;
        out += word;
        separator = QStringLiteral(" ");
        ++i;
    }
    if (!found)
        return { line, false };
    return { out, true };
}

} // namespace

const QList<Token>& tokens()
{
    static const QList<Token> table {
        row({ "new", "paragraph" }, QStringLiteral("\n\n"), Kind::lineBreak),
        row({ "new", "line" }, QStringLiteral("\n"), Kind::lineBreak),
        row({ "newline" }, QStringLiteral("\n"), Kind::lineBreak),
        row({ "question", "mark" }, QStringLiteral("?"), Kind::attaching),
        row({ "exclamation", "point" }, QStringLiteral("!"), Kind::attaching),
        row({ "exclamation", "mark" }, QStringLiteral("!"), Kind::attaching),
        row({ "full", "stop" }, QStringLiteral("."), Kind::attaching),
        row({ "period" }, QStringLiteral("."), Kind::attaching),
        row({ "comma" }, QStringLiteral(","), Kind::attaching),
        row({ "colon" }, QStringLiteral(":"), Kind::attaching),
        row({ "semicolon" }, QStringLiteral(";"), Kind::attaching),
        row({ "semi", "colon" }, QStringLiteral(";"), Kind::attaching),
        row({ "dash" }, QString(QChar(0x2014)), Kind::spaced),
        row({ "open", "quote" }, QString(QChar(0x201C)), Kind::openQuote),
        row({ "open", "quotes" }, QString(QChar(0x201C)), Kind::openQuote),
        row({ "close", "quote" }, QString(QChar(0x201D)), Kind::closeQuote),
        row({ "close", "quotes" }, QString(QChar(0x201D)), Kind::closeQuote),
    };
    return table;
}

const QSet<QString>& handledModes()
{
    static const QSet<QString> set = TextUtil::wordSet({ "raw", "plain-transcript" });
    return set;
}

QString apply(const QString& text)
{
    if (text.isEmpty())
        return text;
    const QStringList lines = text.split(QLatin1Char('\n'));
    QStringList out;
    out.reserve(lines.size());
    bool any = false;
    for (const QString& line : lines) {
        auto [rewritten, found] = applyToLine(line);
        any = any || found;
        out.append(std::move(rewritten));
    }
    return any ? out.join(QLatin1Char('\n')) : text;
}

} // namespace SpokenPunctuation
