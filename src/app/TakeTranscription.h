#pragma once

#include "speech/SpeechEngine.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

// The final transcription of a finished take: the whole file when the
// stream was cut short or the take is very short, else the live preview's
// fixed text joined with the transcribed tail.
namespace TakeTranscription {

struct Take {
    QString file;
    QString frozenText;
    bool truncated = false;
    std::vector<float> tail; // normalised samples after the fixed ones
    QString bias;
};

QCoro::Task<QString> transcribe(std::shared_ptr<SpeechEngine> engine, Take take);

// The same, worked out on the calling thread once the process is ending
// (SpeechEngine::transcribeNow()); nothing when it could not be done by
// `deadline`.
std::optional<QString> transcribeNow(SpeechEngine& engine, const Take& take,
                                     std::chrono::steady_clock::time_point deadline);

} // namespace TakeTranscription
