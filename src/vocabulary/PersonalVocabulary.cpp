#include "vocabulary/PersonalVocabulary.h"

#include "storage/Config.h"
#include "vocabulary/TrainingLog.h"
#include "vocabulary/Vocabulary.h"
#include "vocabulary/WordPacks.h"

QList<VocabularyServices::VocabTerm> PersonalVocabulary::load()
{
    return Vocabulary::load();
}

QString PersonalVocabulary::promptBias(const QList<VocabTerm>& terms, int limit)
{
    return Vocabulary::promptBias(terms, limit);
}

VocabularyServices::Corrected PersonalVocabulary::applyCorrectionsTracking(const QString& text,
                                                                           const QList<VocabTerm>& terms)
{
    return Vocabulary::applyCorrectionsTracking(text, terms);
}

void PersonalVocabulary::recordUsage(const QStringList& names)
{
    Vocabulary::recordUsage(names);
}

std::optional<VocabularyServices::Correction> PersonalVocabulary::correctionSpan(const QString& original,
                                                                                const QString& corrected)
{
    return Vocabulary::correctionSpan(original, corrected);
}

VocabularyServices::LearnVerdict PersonalVocabulary::learnVerdict(const QString& variant, const QString& term)
{
    return Vocabulary::learnVerdict(variant, term);
}

QList<VocabularyServices::VocabTerm> PersonalVocabulary::add(const QString& term, const QStringList& variants,
                                                             const QString& source)
{
    return Vocabulary::add(term, variants, source);
}

std::optional<VocabularyServices::Correction> PersonalVocabulary::learnIfTranscriptionFix(const QString& original,
                                                                                         const QString& corrected)
{
    return Vocabulary::learnIfTranscriptionFix(original, corrected);
}

QList<VocabularyServices::VocabTerm> PersonalVocabulary::mergedWithPacks(const QList<VocabTerm>& user,
                                                                         const QStringList& packIDs)
{
    return WordPacks::merged(user, packIDs);
}

bool PersonalVocabulary::writeTrainingLog(const QJsonObject& record)
{
    // Corrections are logged with the training log off as well, for the
    // learning statistics; then without the text that was inserted.
    const QString raw = QStringLiteral("raw");
    if (record.value(QLatin1String("event")).toString() == QLatin1String("correction")
        && !record.value(raw).toString().isEmpty() && !Config::decode(Config::raw()).logTraining) {
        QJsonObject kept = record;
        kept.insert(raw, QString());
        return TrainingLog::write(kept);
    }
    return TrainingLog::write(record);
}

std::optional<QString> PersonalVocabulary::retainAudio(const QString& file, const QString& id, bool keep)
{
    return TrainingLog::retainAudio(file, id, keep);
}

bool PersonalVocabulary::trainingLogHolds(const QJsonObject& record)
{
    return TrainingLog::holds(record);
}
