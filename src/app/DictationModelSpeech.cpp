// The speech model behind the session: which engine serves, its loading
// state, the model choice, and what a recording without a model is told.
#include "app/DictationModel.h"

#include "speech/ModelCatalog.h"
#include "speech/STT.h"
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
        [this] { return modelHeadline(); },
    };
    models_ = new SpeechModelChooser(services_.makeEngine, std::move(hooks), this);
    connect(models_, &SpeechModelChooser::modelReadyChanged, this, &DictationModel::modelReadyChanged);
    connect(models_, &SpeechModelChooser::modelLoadFailedChanged, this, &DictationModel::modelLoadFailedChanged);
    connect(models_, &SpeechModelChooser::modelDownloadProgressChanged, this,
            &DictationModel::modelDownloadProgressChanged);
    connect(models_, &SpeechModelChooser::parakeetLoadingChanged, this, &DictationModel::parakeetLoadingChanged);
    connect(models_, &SpeechModelChooser::chosenModelFailedChanged, this, &DictationModel::chosenModelFailedChanged);
    connect(models_, &SpeechModelChooser::pendingModelChanged, this, &DictationModel::pendingModelChanged);
    connect(models_, &SpeechModelChooser::engineChanged, this, &DictationModel::activeModelChanged);
    for (auto signal : {&SpeechModelChooser::modelReadyChanged, &SpeechModelChooser::modelLoadFailedChanged,
             &SpeechModelChooser::modelDownloadProgressChanged, &SpeechModelChooser::parakeetLoadingChanged,
             &SpeechModelChooser::pendingModelChanged, &SpeechModelChooser::chosenModelFailedChanged,
             &SpeechModelChooser::loadProblemChanged, &SpeechModelChooser::engineChanged})
        connect(models_, signal, this, &DictationModel::modelWordsChanged);
    connect(this, &DictationModel::configChanged, this, &DictationModel::modelWordsChanged);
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
bool DictationModel::chosenModelFailed() const { return models_->chosenModelFailed(); }
QString DictationModel::pendingModel() const { return models_->pendingModel(); }
ModelProblem DictationModel::modelLoadProblem() const { return models_->loadProblem(); }
QString DictationModel::problemModel() const { return models_->problemModel(); }
QString DictationModel::activeModel() const { return models_->activeModel(); }
QString DictationModel::downloadingModel() const { return models_->downloadingModel(); }

void DictationModel::setWhisperModel(const QString& name)
{
    models_->setWhisperModel(name); // ignored while a session runs
}

QString DictationModel::restingStatus() const
{
    const SpeechModelWords::Facts f = modelFacts();
    switch (SpeechModelWords::state(f)) {
    case SpeechModelWords::State::ready:
        return SpeechModelChooser::readyText;
    case SpeechModelWords::State::none:
        return SpeechModelWords::headline(f);
    case SpeechModelWords::State::loading:
    case SpeechModelWords::State::downloading:
        break;
    }
    return SpeechModelChooser::loadingText;
}

bool DictationModel::modelMissing() const
{
    return !modelReady() && modelLoadFailed() && pendingModel().isEmpty();
}

SpeechModelWords::Facts DictationModel::modelFacts() const
{
    SpeechModelWords::Facts f;
    f.ready = modelReady();
    // A stand-by that failed while the chosen model still loads behind it
    // leaves the model loading, not missing.
    f.failed = modelMissing();
    f.downloading = modelDownloadProgress().has_value();
    f.serving = activeModel();
    f.configured = config_.whisperModel;
    f.pending = pendingModel();
    f.chosenFailed = chosenModelFailed();
    f.problem = models_->loadProblem();
    f.problemModel = models_->problemModel();
    f.builtInMissing = f.failed && !STT::installed(QLatin1String(ModelCatalog::builtInName));
    return f;
}

QString DictationModel::modelHeadline() const { return SpeechModelWords::headline(modelFacts()); }
QString DictationModel::modelMissingText() const { return SpeechModelWords::missing(modelFacts()); }
QString DictationModel::modelWord() const { return SpeechModelWords::chipWord(modelFacts()); }
QString DictationModel::modelLine() const { return SpeechModelWords::line(modelFacts()); }
QString DictationModel::modelProblem() const { return SpeechModelWords::problem(modelFacts()); }
QString DictationModel::modelPendingNote() const { return SpeechModelWords::pendingNote(modelFacts()); }

QString DictationModel::noModelMessage() const
{
    return SpeechModelWords::refusal(modelFacts());
}

bool DictationModel::refuseWithoutModel()
{
    // A model that loads from disk is waited for by the transcription; one
    // that downloads, or none at all, is said at once.
    if (modelReady() || !(modelDownloadProgress() || modelLoadFailed()))
        return false;
    services_.shell->showHud();
    finish(noModelMessage());
    // Read while the key is held; a release lost on its way ends it too.
    constexpr int heldAtMostMs = 30'000;
    holdResetWhileKeyHeld(heldAtMostMs);
    return true;
}
