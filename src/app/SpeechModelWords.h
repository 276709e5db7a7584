#pragma once

#include "speech/ModelProblem.h"

#include <QString>

// What the application says about the speech model, in one place: the status
// chip, Home, Settings → General, the tray, the first run's last step and the
// status pill all say the same words, with the true cause of a failure.
namespace SpeechModelWords {

// The session's model state, as the words need it.
struct Facts {
    bool ready = false;       // an engine serves
    bool failed = false;      // none serves: the load in front failed
    bool downloading = false; // a download of a model in front or behind runs
    QString serving;          // the model the current engine runs
    QString configured;       // the chosen model
    QString pending;          // the chosen model while it loads behind the one that serves
    bool chosenFailed = false; // the chosen model failed and another serves
    ModelProblem problem = ModelProblem::none;
    QString problemModel;     // the model the problem is about
};

// A model's short name: "Parakeet", "base.en", "distil-large-v3".
QString displayName(const QString& model);

// The chip's word while no session runs: "Ready", "Loading", "Downloading"
// or "Model failed to load" (the status line's words).
QString chipWord(const Facts& f);

// Home's model line: "Model ready · base.en", "Model failed to load — see
// Settings → General" or "Loading parakeet-v2…".
QString line(const Facts& f);

// The failure and its cause in one sentence, naming the model, and which
// model serves meanwhile; empty while no failure stands.
QString problem(const Facts& f);

// While a model loads behind the one that serves; empty otherwise.
QString pendingNote(const Facts& f);

// What a refused recording says on the status pill: short enough for it.
QString refusal(const Facts& f);

} // namespace SpeechModelWords
