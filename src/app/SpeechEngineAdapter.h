#pragma once

#include "app/DictationEngine.h"

#include <QString>

#include <memory>

class SpeechEngine;

// The speech layer's engines behind the session's engine interface.
class SpeechEngineAdapter final : public DictationEngine {
public:
    explicit SpeechEngineAdapter(std::shared_ptr<SpeechEngine> engine);

    // A Whisper or Parakeet engine for the model name, on the standard model source.
    static std::shared_ptr<DictationEngine> standard(const QString& model);

    QCoro::Task<bool> load(std::function<void(double)> onDownloadProgress) override;
    QCoro::Task<QString> transcribeFile(QString file, QString bias) override;
    QCoro::Task<QString> transcribeSamples(std::vector<float> samples, bool aggressive, QString bias) override;

private:
    std::shared_ptr<SpeechEngine> engine_;
};
