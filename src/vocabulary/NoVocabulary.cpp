#include "vocabulary/NoVocabulary.h"

#include "app/DataFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <fcntl.h>
#include <unistd.h>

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

void NoVocabulary::writeTrainingLog(const QJsonObject& record)
{
    if (!DataFolder::ensure())
        return;
    const QByteArray line = QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n';
    const QByteArray path = QFile::encodeName(DataFolder::file(QStringLiteral("training_log.jsonl")));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    [[maybe_unused]] const auto n = ::write(fd, line.constData(), size_t(line.size()));
    ::close(fd);
}

std::optional<QString> NoVocabulary::retainAudio(const QString& file, const QString& id, bool keep)
{
    // The id names a file in the audio folder: never a path of its own.
    const bool plainName = !id.isEmpty() && !id.contains(QLatin1Char('/')) && !id.startsWith(QLatin1Char('.'));
    if (keep && plainName && DataFolder::ensure()) {
        const QString ext = QFileInfo(file).suffix().isEmpty() ? QStringLiteral("caf") : QFileInfo(file).suffix();
        const QString name = id + QLatin1Char('.') + ext;
        const QString folder = DataFolder::file(QStringLiteral("audio"));
        if (QDir().mkpath(folder) && QFile::rename(file, folder + QLatin1Char('/') + name))
            return QStringLiteral("audio/") + name;
    }
    QFile::remove(file);
    return std::nullopt;
}
