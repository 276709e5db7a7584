#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// Spoken punctuation commands: "comma", "question mark", "new line",
// "open quote" and the like become the marks they name.
namespace SpokenPunctuation {

// How a symbol joins the text.
enum class Kind { attaching, lineBreak, spaced, openQuote, closeQuote };

// One command: the spoken words (lower-case) and what is written instead.
struct Token {
    QStringList phrase;
    QString symbol;
    Kind kind = Kind::attaching;
};

// The command table, in its fixed order.
const QList<Token>& tokens();

// The cleanup styles after whose model cleanup the commands still apply.
const QSet<QString>& handledModes();

// Text in, text out; the input unchanged when no line holds a command.
QString apply(const QString& text);

} // namespace SpokenPunctuation
