#pragma once

#include "vocabulary/VocabularyServices.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Reading practice: passages built on the user's own terms, and the judging
// of a read-aloud attempt, which teaches the vocabulary what was misheard.
namespace Training {

const QStringList& basePhrases();
// The three sentence templates around a term, in order.
QString carrier(int index, const QString& term);

// Practice sentences: one per target term (written by the language model,
// else a template), padded with the base phrases.
QCoro::Task<QStringList> generate(int count);

QStringList calibrationTargets(const QList<VocabularyServices::VocabTerm>& vocab, const QStringList& industryTerms,
                               int count);
QStringList padded(const QStringList& sentences, int count);
QStringList naiveTerms(const QString& answer);
QString normalize(const QString& text);

struct Assessment {
    bool accurate = false;
    std::optional<VocabularyServices::Correction> learned;
};
Assessment assess(const QString& transcript, const QString& expected);

} // namespace Training
