#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// The two finishing options for a casual register: a lower-case first
// letter and no final full stop.
namespace OutputFormat {

struct Options {
    bool lowercaseFirst = false;
    bool noTrailingPeriod = false;
    // Lower-case words that keep their capital when they start the text.
    QSet<QString> properNouns;

    // The lower-cased first words of the terms that start with a capital
    // letter: "New York" gives "new", "iPhone" nothing.
    static QSet<QString> properNounsFrom(const QStringList& terms);
};

// The text with its first letter lower-cased, unless the first word is an
// acronym, a kept word or the pronoun I.
QString lowercasingFirst(const QString& text, const QSet<QString>& keeping);

// The text without its final full stop; abbreviations, decimals and
// ellipses keep theirs.
QString droppingTrailingPeriod(const QString& text);

} // namespace OutputFormat
