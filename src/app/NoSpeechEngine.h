#pragma once

#include "app/DictationEngine.h"

// No speech recognizer yet: loading fails and nothing is ever heard.
class NoSpeechEngine : public DictationEngine {
public:
    QCoro::Task<bool> load(std::function<void(double)>) override { co_return false; }
    QCoro::Task<QString> transcribeFile(QString, QString) override { co_return QString(); }
    QCoro::Task<QString> transcribeSamples(std::vector<float>, bool, QString) override { co_return QString(); }
};
