#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <vector>

// A speech engine as the session uses it: load, then transcribe a recording
// file or 16 kHz mono samples with a vocabulary prompt. Nothing throws:
// failure is false or the empty text. The speech subsystem's engines fill
// this seam; until then NoSpeechEngine stands in.
class DictationEngine {
public:
    virtual ~DictationEngine() = default;

    // True when usable; the callback (any thread) gets the download fraction.
    virtual QCoro::Task<bool> load(std::function<void(double)> onDownloadProgress) = 0;
    virtual QCoro::Task<QString> transcribeFile(QString file, QString bias) = 0;
    virtual QCoro::Task<QString> transcribeSamples(std::vector<float> samples, bool aggressive, QString bias) = 0;
};
