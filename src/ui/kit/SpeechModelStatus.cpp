#include "ui/kit/SpeechModelStatus.h"

#include "app/DictationModel.h"

#include <QLocale>
#include <QTime>

SpeechModelStatus::SpeechModelStatus(QObject* parent)
    : QObject(parent)
{
    shortest_.setSingleShot(true);
    shortest_.setInterval(800);
    connect(&shortest_, &QTimer::timeout, this, &SpeechModelStatus::settle);
}

void SpeechModelStatus::setSession(DictationModel* session)
{
    if (session_ == session)
        return;
    if (session_)
        disconnect(session_, nullptr, this, nullptr);
    session_ = session;
    attempting_ = false;
    retryResult_.clear();
    if (session_) {
        connect(session_, &DictationModel::modelWordsChanged, this, &SpeechModelStatus::changed);
        connect(session_, &DictationModel::modelWordsChanged, this, &SpeechModelStatus::settle);
    }
    Q_EMIT changed();
}

SpeechModelStatus::State SpeechModelStatus::state() const
{
    if (!session_ || session_->modelReady())
        return Ready;
    // A stand-by that failed while the chosen model still loads behind it
    // is loading (or downloading), not missing.
    if (session_->modelMissing())
        return Failed;
    return session_->modelDownloadProgress() ? Downloading : Loading;
}

QString SpeechModelStatus::missingText() const
{
    return session_ ? session_->modelMissingText() : QString();
}

QString SpeechModelStatus::problem() const
{
    return session_ ? session_->modelProblem() : QString();
}

bool SpeechModelStatus::downloading() const
{
    return session_ && session_->modelDownloadProgress().has_value();
}

double SpeechModelStatus::fraction() const
{
    return session_ ? session_->modelDownloadProgress().value_or(0.0) : 0.0;
}

QString SpeechModelStatus::downloadText() const
{
    if (!session_)
        return {};
    const QString model = session_->downloadingModel();
    return downloadLine(model.isEmpty() ? session_->config().whisperModel : model, fraction());
}

QString SpeechModelStatus::downloadLine(const QString& model, double fraction)
{
    const int percent = int(fraction * 100); // truncated: 0.999 reads 99
    return tr("Downloading %1… %2%. One-time, from Hugging Face.").arg(model).arg(percent);
}

void SpeechModelStatus::retry()
{
    if (!session_ || attempting_)
        return;
    attempting_ = true;
    retryResult_.clear();
    shortest_.start();
    session_->setWhisperModel(session_->config().whisperModel);
    Q_EMIT changed();
}

void SpeechModelStatus::settle()
{
    const State now = state();
    // A failure as quick as the press still shows the attempt for a moment.
    if (!attempting_ || now == Loading || now == Downloading || (now == Failed && shortest_.isActive()))
        return;
    attempting_ = false;
    if (now == Failed) {
        retryResult_ = tr("Tried again at %1 — still no speech model.")
                           .arg(QLocale().toString(QTime::currentTime(), QLocale::ShortFormat));
    }
    Q_EMIT changed();
}
