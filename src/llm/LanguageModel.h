#pragma once

#include "llm/LanguageModelSession.h"
#include "llm/ModelTranscript.h"

#include <QString>

#include <memory>

// The on-device language model: availability and sessions. Implementations are
// safe to call from any thread.
class LanguageModel {
public:
    struct Availability {
        bool available = false;
        QString reason;   // why not, in words the screens can show
    };

    virtual ~LanguageModel() = default;

    // Asked afresh on every call, never cached by callers.
    virtual Availability availability() = 0;

    // The same answer without side effects: a model fetched on first need
    // does not start fetching here.
    virtual Availability currentAvailability() { return availability(); }

    // A session whose history is a prepared transcript (instructions and example turns).
    virtual std::shared_ptr<LanguageModelSession> makeSession(const ModelTranscript& transcript) = 0;

    // A session with plain instructions.
    std::shared_ptr<LanguageModelSession> makeSession(const QString& instructions)
    {
        return makeSession(ModelTranscript{instructions, {}});
    }

    // The model every feature uses; unavailable until the application installs
    // one. Installing one announces a change of availability (ModelAvailability).
    static std::shared_ptr<LanguageModel> systemDefault();
    static void setSystemDefault(std::shared_ptr<LanguageModel> model);
};
