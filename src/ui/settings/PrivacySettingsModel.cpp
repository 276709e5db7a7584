#include "ui/settings/PrivacySettingsModel.h"

#include "app/DictationModel.h"
#include "assistant/BrainstormDraft.h"
#include "vocabulary/TrainingLog.h"

#include <QDir>
#include <QLocale>

void PrivacySettingsModel::setSession(DictationModel* session)
{
    if (session_ == session)
        return;
    if (session_)
        disconnect(session_, nullptr, this, nullptr);
    session_ = session;
    if (session_)
        connect(session_, &DictationModel::configChanged, this, &PrivacySettingsModel::settingsChanged);
    Q_EMIT sessionChanged();
    Q_EMIT settingsChanged();
}

void PrivacySettingsModel::store(const char* key, bool value)
{
    if (session_)
        session_->update(QString::fromLatin1(key), QJsonValue(value));
}

bool PrivacySettingsModel::saveHistory() const { return session_ && session_->config().saveHistory; }
void PrivacySettingsModel::setSaveHistory(bool on) { store("saveHistory", on); }
bool PrivacySettingsModel::logTraining() const { return session_ && session_->config().logTraining; }
bool PrivacySettingsModel::keepTrainingAudio() const { return session_ && session_->config().keepTrainingAudio; }
bool PrivacySettingsModel::autoLearnEdits() const { return session_ && session_->config().autoLearnEdits; }
void PrivacySettingsModel::setAutoLearnEdits(bool on) { store("autoLearnEdits", on); }

void PrivacySettingsModel::setLogTraining(bool on)
{
    store("logTraining", on);
    refreshTraining();
}

void PrivacySettingsModel::setKeepTrainingAudio(bool on)
{
    store("keepTrainingAudio", on);
    refreshTraining();
}

QString PrivacySettingsModel::summary(int samples, qint64 audioBytes)
{
    QString s = QString::number(samples) + (samples == 1 ? QStringLiteral(" sample") : QStringLiteral(" samples"));
    if (audioBytes > 0)
        s += QStringLiteral(" \u00B7 ") + QLocale().formattedDataSize(audioBytes, 1, QLocale::DataSizeSIFormat)
            + QStringLiteral(" audio");
    return s;
}

void PrivacySettingsModel::refreshTraining()
{
    const QString s = summary(TrainingLog::sampleCount(), TrainingLog::audioBytes());
    if (s == trainingSummary_)
        return;
    trainingSummary_ = s;
    Q_EMIT trainingSummaryChanged();
}

void PrivacySettingsModel::reveal()
{
    TrainingLog::reveal();
}

QString PrivacySettingsModel::brainstormCaption()
{
    QString file = BrainstormDraft::path();
    const QString home = QDir::homePath() + QLatin1Char('/');
    if (file.startsWith(home))
        file = QStringLiteral("~/") + file.mid(home.size());
    return tr("Kept in %1 until you clear it in Brainstorm, so a quit or a restart doesn\u2019t lose it.").arg(file);
}
