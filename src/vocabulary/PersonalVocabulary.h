#pragma once

#include "vocabulary/VocabularyServices.h"

// The session's vocabulary: the store, correction, learning, word packs and
// the training log.
class PersonalVocabulary : public VocabularyServices {
public:
    QList<VocabTerm> load() override;
    QString promptBias(const QList<VocabTerm>& terms, int limit) override;
    Corrected applyCorrectionsTracking(const QString& text, const QList<VocabTerm>& terms) override;
    void recordUsage(const QStringList& names) override;
    std::optional<Correction> correctionSpan(const QString& original, const QString& corrected) override;
    LearnVerdict learnVerdict(const QString& variant, const QString& term) override;
    QList<VocabTerm> add(const QString& term, const QStringList& variants, const QString& source) override;
    std::optional<Correction> learnIfTranscriptionFix(const QString& original, const QString& corrected) override;
    QList<VocabTerm> mergedWithPacks(const QList<VocabTerm>& user, const QStringList& packIDs) override;
    bool writeTrainingLog(const QJsonObject& record) override;
    bool trainingLogHolds(const QJsonObject& record) override;
    std::optional<QString> retainAudio(const QString& file, const QString& id, bool keep) override;
};
