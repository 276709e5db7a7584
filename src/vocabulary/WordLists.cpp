#include "vocabulary/WordLists.h"

#include "text/TextUtil.h"

#include <QFile>

#include <algorithm>
#include <mutex>

namespace WordLists {

namespace {

std::mutex lock;
QString path = QStringLiteral("/usr/share/dict/words");
std::shared_ptr<const SystemWords> cached;

std::shared_ptr<const SystemWords> read(const QString& file)
{
    auto lists = std::make_shared<SystemWords>();
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return lists;
    const QByteArray bytes = f.readAll();
    const QString text = QString::fromUtf8(bytes);
    const auto lines = QStringView(text).split(u'\n', Qt::SkipEmptyParts);
    lists->words.reserve(lines.size());
    for (const QStringView line : lines)
        lists->words.insert(TextUtil::toLower(line.toString()));
    lists->sorted = QStringList(lists->words.begin(), lists->words.end());
    std::sort(lists->sorted.begin(), lists->sorted.end());
    return lists;
}

} // namespace

std::shared_ptr<const SystemWords> systemWords()
{
    std::lock_guard guard(lock);
    if (!cached)
        cached = read(path);
    return cached;
}

void setSystemWordsPath(const QString& file)
{
    std::lock_guard guard(lock);
    path = file;
    cached.reset();
}

QString systemWordsPath()
{
    std::lock_guard guard(lock);
    return path;
}

const QSet<QString>& commonWords()
{
    static const QSet<QString> words = TextUtil::wordSet({
        "the", "be", "to", "of", "and", "a", "an", "in", "that", "have", "has", "had", "i", "it", "for", "not",
        "on", "with", "he", "as", "you", "do", "at", "this", "but", "his", "by", "from", "they", "we", "say",
        "her", "she", "or", "will", "my", "one", "all", "would", "there", "their", "what", "so", "up", "out",
        "if", "about", "who", "get", "which", "go", "me", "when", "make", "can", "like", "time", "no", "just",
        "him", "know", "take", "people", "into", "year", "your", "good", "some", "could", "them", "see",
        "other", "than", "then", "now", "look", "only", "come", "its", "over", "think", "also", "back",
        "after", "use", "two", "how", "our", "work", "first", "well", "way", "even", "new", "want", "because",
        "any", "these", "give", "day", "most", "us", "is", "was", "are", "were", "been", "being", "am", "did",
        "does", "doing", "done", "said", "says", "went", "gone", "got", "gotten", "made", "many", "much",
        "more", "less", "few", "very", "too", "here", "where", "why", "again", "off", "down", "still",
        "should", "shall", "may", "might", "must", "let", "put", "set", "run", "call", "keep", "need", "feel",
        "seem", "leave", "left", "right", "last", "next", "each", "every", "same", "own", "great", "little",
        "big", "small", "long", "short", "high", "low", "old", "young", "early", "late", "part", "place",
        "case", "point", "week", "month", "night", "morning", "today", "tomorrow", "yesterday", "man",
        "woman", "child", "world", "life", "hand", "eye", "side", "head", "house", "home", "room", "end",
        "start", "thing", "things", "word", "words", "number", "group", "problem", "fact", "before",
        "between", "under", "around", "through", "during", "without", "against", "along", "both", "either",
        "neither", "another", "such", "while", "though", "although", "once", "yes", "yeah", "okay", "ok",
        "please", "thanks", "thank", "sorry", "hello", "hi", "hey", "bye", "sure", "maybe", "really",
        "actually", "probably", "always", "never", "sometimes", "often", "usually", "already", "yet", "soon",
        "later", "ago", "far", "near", "away", "together", "enough", "quite", "rather", "almost", "else",
        "ever", "zero", "three", "four", "five", "six", "seven", "eight", "nine", "ten", "eleven", "twelve",
        "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen", "twenty",
        "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety", "hundred", "thousand", "million",
        "billion", "half", "quarter", "third", "monday", "tuesday", "wednesday", "thursday", "friday",
        "saturday", "sunday", "january", "february", "march", "april", "june", "july", "august",
        "september", "october", "november", "december", "to-do", "don't", "won't", "can't", "isn't",
        "aren't", "wasn't", "weren't", "i'm", "i'll", "i've", "it's", "that's", "there's", "let's", "we're",
        "they're", "you're", "he's", "she's", "we'll", "you'll",
    });
    return words;
}

} // namespace WordLists
