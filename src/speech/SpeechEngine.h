#pragma once

#include "speech/ModelProblem.h"

#include <QString>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

// One speech recognizer behind the session. Engines are reference objects
// (the session compares the current engine with a captured one by identity),
// held in std::shared_ptr. Every call starts on the main thread and resumes
// there; nothing throws: failure is false or the empty string.
//
// A final transcription (a file, or samples with aggressive false) cuts short
// every live-preview call (samples with aggressive true) submitted before it,
// so the preview never delays the final text; a cut preview yields "".
class SpeechEngine {
public:
    // Download fraction 0…1; may be called on any thread.
    using Progress = std::function<void(double)>;

    virtual ~SpeechEngine() = default;

    // True when the engine can transcribe.
    virtual QCoro::Task<bool> load(Progress onDownloadProgress = {}) = 0;

    // Why the latest load failed (none after one that loaded). Main thread.
    virtual ModelProblem loadProblem() const { return ModelProblem::unusable; }

    // A finished recording file and the vocabulary prompt text.
    virtual QCoro::Task<QString> transcribe(QString file, QString bias) = 0;

    // 16 kHz mono samples; aggressive also blanks known silence phrases.
    virtual QCoro::Task<QString> transcribe(std::vector<float> samples, bool aggressive, QString bias) = 0;

    // A live-preview pass (samples, aggressive): its text, or nothing when
    // it gave way to other work before it was done, which is not silence
    // ("") and is worth trying again.
    virtual QCoro::Task<std::optional<QString>> preview(std::vector<float> samples, QString bias)
    {
        QCoro::Task<QString> heard = transcribe(std::move(samples), true, std::move(bias));
        QString text;
        text = co_await std::move(heard);
        co_return std::optional<QString>(text);
    }

    // The rest of a take after words already heard: as transcribe() with
    // aggressive false, and as preview(), for audio that may begin in the
    // middle of a word.
    virtual QCoro::Task<QString> transcribeRest(std::vector<float> samples, QString bias)
    {
        return transcribe(std::move(samples), false, std::move(bias));
    }
    virtual QCoro::Task<std::optional<QString>> previewRest(std::vector<float> samples, QString bias)
    {
        return preview(std::move(samples), std::move(bias));
    }

    // The process is ending and no event loop runs any more; the engine's
    // thread is stopped (WorkerThreads::stopAll()). The final text of 16 kHz
    // mono samples, worked out on the calling thread; nothing when no model
    // is loaded, or when it is not done by `deadline`.
    virtual std::optional<QString> transcribeNow(const std::vector<float>& samples, const QString& bias,
                                                 std::chrono::steady_clock::time_point deadline)
    {
        Q_UNUSED(samples);
        Q_UNUSED(bias);
        Q_UNUSED(deadline);
        return std::nullopt;
    }
};
