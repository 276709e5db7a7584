#pragma once

#include "speech/ModelProblem.h"

#include <QString>

// What the application says about the speech model, in one place: the status
// line, the chip, Home, Settings → General, the tray, the first run's last
// step and the status pill all say the same words, with the true cause of a
// failure. A model that could not be downloaded is said as that, not as a
// failed load.
namespace SpeechModelWords {

// The session's model state, as the words need it.
struct Facts {
    bool ready = false;       // an engine serves
    bool failed = false;      // none serves, and none is still on its way
    bool downloading = false; // a download of a model in front or behind runs
    QString serving;          // the model the current engine runs
    QString configured;       // the chosen model
    QString pending;          // the chosen model while it loads behind the one that serves
    bool chosenFailed = false; // the chosen model failed and another serves
    ModelProblem problem = ModelProblem::none;
    QString problemModel;     // the model the problem is about
    bool builtInMissing = false; // no copy of the built-in model on this computer
};

// What the screens show as the model's state.
enum class State { ready, loading, downloading, none };
State state(const Facts& f);

// A model's short name: "Parakeet", "base.en", "distil-large-v3".
QString displayName(const QString& model);

// The one sentence for "no model serves and none is on its way": "No speech
// model yet — couldn't download Parakeet" when it could not be had, "Model
// failed to load" when the file itself would not load. The status line,
// the tray and the pill say it.
QString headline(const Facts& f);

// The chip's word while no session runs: "Ready", "Loading", "Downloading",
// or the head of the headline ("No speech model yet"; "Model failed to load").
QString chipWord(const Facts& f);

// Home's model line: "Model ready · base.en", the headline (a failed load
// adds "— see Settings → General"), or "Loading parakeet-v2…".
QString line(const Facts& f);

// What to do about a failure, naming the model: while another model serves,
// the cause and which serves meanwhile; while none does, what the headline
// leaves out (the advice, and the built-in model's package when it is not
// installed). Empty while no failure stands.
QString problem(const Facts& f);

// The headline and what to do about it, in one text; empty while a model
// serves or one is on its way.
QString missing(const Facts& f);

// While a model loads behind the one that serves; empty otherwise.
QString pendingNote(const Facts& f);

// What a refused recording says on the status pill.
QString refusal(const Facts& f);

} // namespace SpeechModelWords
