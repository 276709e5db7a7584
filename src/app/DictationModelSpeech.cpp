// The speech model behind the session: which engine serves, its loading
// state, the model choice, and what a recording without a model is told.
#include "app/DictationModel.h"

#include "speech/SpeechModelChooser.h"
#include "storage/ModelFolderWatch.h"

void DictationModel::makeSpeechModels()
{
    SpeechModelChooser::Session hooks {
        [this] { return config_.whisperModel; },
        [this] { return session_ == SessionKind::idle && !busy_; },
        [this] { return status_; },
        [this](const QString& text) { setStatus(text); },
        [this](const QString& name) {
            Config::set(QStringLiteral("whisperlineModel"), name);
            reloadConfig();
        },
        services_.sleep,
    };
    models_ = new SpeechModelChooser(services_.makeEngine, std::move(hooks), this);
    connect(models_, &SpeechModelChooser::modelReadyChanged, this, &DictationModel::modelReadyChanged);
    connect(models_, &SpeechModelChooser::modelLoadFailedChanged, this, &DictationModel::modelLoadFailedChanged);
    connect(models_, &SpeechModelChooser::modelDownloadProgressChanged, this,
            &DictationModel::modelDownloadProgressChanged);
    connect(models_, &SpeechModelChooser::parakeetLoadingChanged, this, &DictationModel::parakeetLoadingChanged);
    connect(models_, &SpeechModelChooser::parakeetFailedChanged, this, &DictationModel::parakeetFailedChanged);
    connect(models_, &SpeechModelChooser::engineChanged, this, &DictationModel::activeModelChanged);
}

void DictationModel::watchModelFiles()
{
    connect(ModelFolderWatch::shared(), &ModelFolderWatch::changed, models_, &SpeechModelChooser::modelFilesChanged);
}

std::shared_ptr<SpeechEngine> DictationModel::engine() const { return models_->engine(); }
bool DictationModel::modelReady() const { return models_->modelReady(); }
bool DictationModel::modelLoadFailed() const { return models_->modelLoadFailed(); }
std::optional<double> DictationModel::modelDownloadProgress() const { return models_->modelDownloadProgress(); }
bool DictationModel::parakeetLoading() const { return models_->parakeetLoading(); }
bool DictationModel::parakeetFailed() const { return models_->parakeetFailed(); }
QString DictationModel::activeModel() const { return models_->activeModel(); }
QString DictationModel::downloadingModel() const { return models_->downloadingModel(); }

void DictationModel::setWhisperModel(const QString& name)
{
    models_->setWhisperModel(name); // ignored while a session runs
}

QString DictationModel::restingStatus() const
{
    if (modelReady())
        return SpeechModelChooser::readyText;
    if (modelLoadFailed())
        return SpeechModelChooser::failedText;
    return SpeechModelChooser::loadingText;
}

QString DictationModel::noModelMessage() const
{
    if (modelDownloadProgress() || parakeetLoading())
        return QStringLiteral("Model downloading \u2014 try again when it's done");
    return QStringLiteral("Model failed to load \u2014 see Settings \u2192 General");
}

bool DictationModel::refuseWithoutModel()
{
    // A model that loads from disk is waited for by the transcription; one
    // that downloads, or none at all, is said at once.
    if (modelReady() || !(modelDownloadProgress() || modelLoadFailed()))
        return false;
    services_.shell->showHud();
    finish(noModelMessage());
    return true;
}
