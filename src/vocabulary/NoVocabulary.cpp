#include "vocabulary/NoVocabulary.h"

#include "vocabulary/TrainingLog.h"

QList<VocabularyServices::VocabTerm> NoVocabulary::load()
{
    return {};
}

QString NoVocabulary::promptBias(const QList<VocabTerm>&, int)
{
    return {};
}

VocabularyServices::Corrected NoVocabulary::applyCorrectionsTracking(const QString& text, const QList<VocabTerm>&)
{
    return {text, {}};
}

void NoVocabulary::recordUsage(const QStringList&) { }

std::optional<VocabularyServices::Correction> NoVocabulary::correctionSpan(const QString&, const QString&)
{
    return std::nullopt;
}

VocabularyServices::LearnVerdict NoVocabulary::learnVerdict(const QString&, const QString&)
{
    return LearnVerdict::ignore;
}

QList<VocabularyServices::VocabTerm> NoVocabulary::add(const QString&, const QStringList&, const QString&)
{
    return {}; // nothing stored
}

std::optional<VocabularyServices::Correction> NoVocabulary::learnIfTranscriptionFix(const QString&, const QString&)
{
    return std::nullopt;
}

QList<VocabularyServices::VocabTerm> NoVocabulary::mergedWithPacks(const QList<VocabTerm>& user, const QStringList&)
{
    return user;
}

bool NoVocabulary::writeTrainingLog(const QJsonObject& record)
{
    return TrainingLog::write(record);
}

std::optional<QString> NoVocabulary::retainAudio(const QString& file, const QString& id, bool keep)
{
    return TrainingLog::retainAudio(file, id, keep);
}

bool NoVocabulary::trainingLogHolds(const QJsonObject& record)
{
    return TrainingLog::holds(record);
}
