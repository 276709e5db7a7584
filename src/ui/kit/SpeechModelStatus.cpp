#include "ui/kit/SpeechModelStatus.h"

#include "app/DictationModel.h"

void SpeechModelStatus::setSession(DictationModel* session)
{
    if (session_ == session)
        return;
    if (session_)
        disconnect(session_, nullptr, this, nullptr);
    session_ = session;
    if (session_) {
        connect(session_, &DictationModel::modelWordsChanged, this, &SpeechModelStatus::changed);
    }
    Q_EMIT changed();
}

SpeechModelStatus::State SpeechModelStatus::state() const
{
    if (!session_ || session_->modelReady())
        return Ready;
    // Parakeet still on its way behind a stand-by that failed counts as
    // downloading, as the session says when it refuses a recording.
    if (session_->modelDownloadProgress() || (session_->modelLoadFailed() && session_->parakeetLoading()))
        return Downloading;
    return session_->modelLoadFailed() ? Failed : Loading;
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
    if (session_)
        session_->setWhisperModel(session_->config().whisperModel);
}
