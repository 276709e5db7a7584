#pragma once

#include "vocabulary/VocabularyServices.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <variant>

using VocabTerm = VocabularyServices::VocabTerm;

// The personal vocabulary: the store in ~/.vocelle/vocabulary.json,
// transcript correction, the recognizer prompt, learning from corrections and
// teaching by voice. Nothing is kept in memory but the word lists.
namespace Vocabulary {

using LearnVerdict = VocabularyServices::LearnVerdict;
using Span = VocabularyServices::Correction; // term: corrected words, variant: words before

// ---- store ---------------------------------------------------------------

QString filePath();

QList<VocabTerm> load();
void save(const QList<VocabTerm>& terms);
QList<VocabTerm> add(const QString& term, const QStringList& variants, const QString& source);
QList<VocabTerm> remove(const QString& term);
QList<VocabTerm> edit(const QString& oldTerm, const QString& newTerm, const QStringList& variants);
void removeVariant(const QString& term, const QString& variant);
void recordUsage(const QStringList& names);

std::optional<QByteArray> encode(const QList<VocabTerm>& terms);
QList<VocabTerm> decode(const QByteArray& bytes);

// Import of an export file, merged into the store. Entries that no store
// operation could have written are left out and counted; the others are
// merged.
struct ImportSkipped {
    int noTerm = 0;       // no term at all
    int emptyTerm = 0;    // a term of only spaces
    int longTerm = 0;     // a term over maxTermLength
    int longVariant = 0;  // a variant over maxTermLength
    int manyVariants = 0; // more than maxVariantsPerTerm variants
    int total() const { return noTerm + emptyTerm + longTerm + longVariant + manyVariants; }
};
struct ImportResult {
    std::optional<int> changed; // entries added or changed; none: the data was refused
    QString error;              // why the data was refused, for the user
    ImportSkipped skipped;
};
ImportResult importChecked(const QByteArray& bytes);
std::optional<int> importMerging(const QByteArray& bytes);

// Limits of imported data.
inline constexpr qsizetype maxImportBytes = 4 * 1024 * 1024;
inline constexpr qsizetype maxTermLength = 200;    // characters of a term or variant
inline constexpr qsizetype maxVariantsPerTerm = 100;
// Reads an import file, refusing one that is too large; nullopt with an
// error text otherwise.
std::optional<QByteArray> readImportFile(const QString& path, QString* error);

// ---- correction ----------------------------------------------------------

using WordTest = std::function<bool(const QString&)>;

QStringList spokenForms(const QString& term);
bool opensSentence(const QString& text, qsizetype position);
QString closeKey(const QString& spelling);
int levenshtein(const QString& a, const QString& b);
bool isSpecialized(const QString& term);
bool isDictionaryWord(const QString& word);
bool isCutOffWord(const QString& word);
bool isCommonWord(const QString& text);

VocabularyServices::Corrected applyCorrectionsTracking(const QString& text, const QList<VocabTerm>& terms);
VocabularyServices::Corrected applyCloseSpellings(const QString& text, const QList<VocabTerm>& terms,
    const WordTest& isWord, const WordTest& isCutOff);
// The exact pass alone, with one regular expression per form and no
// shortcuts; applyCorrectionsTracking gives the same text faster.
VocabularyServices::Corrected applyExactFormsPlain(const QString& text, const QList<VocabTerm>& terms);
VocabularyServices::Corrected applyExactForms(const QString& text, const QList<VocabTerm>& terms);

QString promptBias(const QList<VocabTerm>& terms, int limit);

// ---- learning ------------------------------------------------------------

std::optional<Span> correctionSpan(const QString& original, const QString& corrected);
bool looksLikeTranscriptionFix(const QString& variant, const QString& term);
LearnVerdict learnVerdict(const QString& variant, const QString& term);
std::optional<Span> learnIfTranscriptionFix(const QString& original, const QString& corrected);
std::optional<Span> learnFromCorrection(const QString& original, const QString& corrected);

QString spokenForm(const QString& heard);

struct TeachOutcome {
    enum class Kind { learned = 0, alreadyAccurate = 1, nothingHeard = 2, needsSpelling = 3 };
    Kind kind = Kind::nothingHeard;
    QString term;
    QString variant;

    static TeachOutcome learned(const QString& term, const QString& variant) { return {Kind::learned, term, variant}; }
    static TeachOutcome alreadyAccurate(const QString& term) { return {Kind::alreadyAccurate, term, {}}; }
    static TeachOutcome nothingHeard() { return {Kind::nothingHeard, {}, {}}; }
    static TeachOutcome needsSpelling() { return {Kind::needsSpelling, {}, {}}; }
    bool operator==(const TeachOutcome&) const = default;
};
TeachOutcome teachOutcome(const QString& heard, const QString& expected);
TeachOutcome teach(const QString& heard, const QString& expected);

} // namespace Vocabulary
