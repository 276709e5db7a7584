#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

// The word lists the vocabulary tests words against: the system word list
// (read once, on first use) and a fixed list of frequent English words.
namespace WordLists {

struct SystemWords {
    QSet<QString> words;    // lower-cased lines of the word file
    QStringList sorted;     // the same, in ascending UTF-16 order
};

// The system word list; empty when the file cannot be read.
std::shared_ptr<const SystemWords> systemWords();

// The file read for the system word list (default /usr/share/dict/words).
// Setting it drops the list read so far; the next use reads the new file.
void setSystemWordsPath(const QString& path);
QString systemWordsPath();

const QSet<QString>& commonWords();

} // namespace WordLists
