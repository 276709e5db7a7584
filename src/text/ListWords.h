#pragma once

#include <QString>
#include <QStringList>

// The word splits and small tidying steps shared by the list rules and the
// time-entry layout.
namespace ListWords {

// Split at the blank " " only; tabs and newlines stay inside words.
QStringList blankWords(const QString& text);
// Split at every White_Space character.
QStringList whitespaceWords(const QString& text);
// Runs of letters, number characters and the ASCII apostrophe; the first
// `most` of them when `most` is not negative.
QStringList letterWords(const QString& text, qsizetype most = -1);
// Runs of letters and number characters.
QStringList itemWords(const QString& text);

QString trimmedBlanks(const QString& text);   // spaces and tabs
QString trimmedSpace(const QString& text);    // whitespace and newlines

// The first character upper-cased, unless the first word already holds a
// capital after its first character ("iPhone", "eBay" stay).
QString capitalizedItem(const QString& text);

} // namespace ListWords
