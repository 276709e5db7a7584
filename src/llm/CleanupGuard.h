#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// Checks and repairs of the language model's rewrite of a dictated transcript
// against the raw transcript. Every function is pure and re-entrant.
namespace CleanupGuard {

// One word of a text with its place in the source.
struct WordToken {
    QString lower;          // `text` lower-cased
    QString text;           // as the source has it
    qsizetype start = 0;    // [start, end) in the source, UTF-16 positions
    qsizetype end = 0;
};

// A half-open index range.
struct Span {
    int start = 0;
    int end = 0;
    int size() const { return end - start; }
    bool operator==(const Span&) const = default;
};

// A stretch where the raw and the cleaned word sequences differ.
struct Gap {
    Span raw;
    Span cleaned;
    bool operator==(const Gap&) const = default;
};

// Word sets and phrase lists.
const QSet<QString>& takeBackWords();
const QSet<QString>& takeBackPairs();
const QSet<QString>& correctionCueWords();
const QSet<QString>& numberWords();
const QSet<QString>& functionWords();
const QHash<QString, QString>& secondToFirst();
const QStringList& correctionCues();
const QStringList& takeBackCues();
const QStringList& answerPhrases();
const QStringList& answerOpeners();
const QStringList& wrapperTopics();
const QStringList& firstPersonContractions();

// Alignments above this many cells (length of a × length of b) are not made:
// the alignment keeps one bit a cell, 12.5 MB at the cap (10,000 words each).
inline constexpr qint64 alignmentCap = 100000000;

// Measures.
QList<WordToken> wordTokens(const QString& text);
QSet<QString> words(const QString& text);
QStringList contentWords(const QString& text);
QStringList sentences(const QString& text);
QList<std::pair<int, int>> alignedPairs(const QStringList& a, const QStringList& b);
QList<Gap> gaps(const QStringList& raw, const QStringList& cleaned);
// Whether the word-token alignment of the two texts is above the cap.
bool tooLongToAlign(const QString& raw, const QString& cleaned);

// Detectors.
bool looksDegenerate(const QString& text);
bool looksLikeAnswer(const QString& raw, const QString& cleaned);
bool dropsContent(const QString& raw, const QString& cleaned);
bool dropsSentence(const QString& raw, const QString& cleaned);
std::optional<QString> dropsRun(const QString& raw, const QString& cleaned);

// Repairs.
QString stripAnswerWrapper(const QString& text);
QString stripEchoPrefix(const QString& text, const QString& raw);
QString restorePerson(const QString& raw, const QString& cleaned);
QString withoutTakeBacks(const QString& text);
bool isPauseCapital(const QString& word);

} // namespace CleanupGuard
