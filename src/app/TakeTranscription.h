#pragma once

#include "speech/SpeechEngine.h"

#include <QCoroTask>
#include <QString>

#include <memory>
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

} // namespace TakeTranscription
