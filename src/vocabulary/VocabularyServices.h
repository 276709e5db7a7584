#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the dictation session needs of the personal vocabulary, the word
// packs and the training log. None of these throws. This is the seam the
// vocabulary subsystem fills (PersonalVocabulary; NoVocabulary in tests).
class VocabularyServices {
public:
    struct VocabTerm {
        QString term;
        QStringList variants;
        QString source; // "manual", "auto" or "pack"
        double addedAt = 0;
        qint64 uses = 0;
    };

    // An edit seen as a correction: the words put in and the words replaced.
    struct Correction {
        QString term;
        QString variant;
    };

    enum class LearnVerdict { ignore = 0, ask = 1, learn = 2 };

    struct Corrected {
        QString result;
        QStringList used;
    };

    virtual ~VocabularyServices() = default;

    virtual QList<VocabTerm> load() = 0;
    virtual QString promptBias(const QList<VocabTerm>& terms, int limit) = 0;
    virtual Corrected applyCorrectionsTracking(const QString& text, const QList<VocabTerm>& terms) = 0;
    virtual void recordUsage(const QStringList& names) = 0;
    virtual std::optional<Correction> correctionSpan(const QString& original, const QString& corrected) = 0;
    virtual LearnVerdict learnVerdict(const QString& variant, const QString& term) = 0;
    virtual QList<VocabTerm> add(const QString& term, const QStringList& variants, const QString& source) = 0;
    virtual std::optional<Correction> learnIfTranscriptionFix(const QString& original, const QString& corrected) = 0;
    virtual QList<VocabTerm> mergedWithPacks(const QList<VocabTerm>& user, const QStringList& packIDs) = 0;

    // Training log: one JSON line per record; recordings kept beside it.
    // False when the record did not reach the log.
    virtual bool writeTrainingLog(const QJsonObject& record) = 0;
    virtual bool trainingLogHolds(const QJsonObject& record) = 0;
    virtual std::optional<QString> retainAudio(const QString& file, const QString& id, bool keep) = 0;
};
