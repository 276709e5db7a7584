#include "app/SpeechEngineAdapter.h"

#include "speech/ModelCatalog.h"
#include "speech/SpeechEngine.h"
#include "speech/SpeechModelChooser.h"

SpeechEngineAdapter::SpeechEngineAdapter(std::shared_ptr<SpeechEngine> engine)
    : engine_(std::move(engine))
{
}

std::shared_ptr<DictationEngine> SpeechEngineAdapter::standard(const QString& model)
{
    const SpeechModelChooser::Factory make = model == QLatin1String(ModelCatalog::parakeetName)
        ? SpeechModelChooser::standardParakeet()
        : SpeechModelChooser::standardWhisper();
    return std::make_shared<SpeechEngineAdapter>(make(model));
}

// Each call keeps the engine alive until it has answered.
QCoro::Task<bool> SpeechEngineAdapter::load(std::function<void(double)> onDownloadProgress)
{
    std::shared_ptr<SpeechEngine> engine = engine_;
    QCoro::Task<bool> loading = engine->load(std::move(onDownloadProgress));
    const bool ready = co_await std::move(loading);
    co_return ready;
}

QCoro::Task<QString> SpeechEngineAdapter::transcribeFile(QString file, QString bias)
{
    std::shared_ptr<SpeechEngine> engine = engine_;
    QCoro::Task<QString> heard = engine->transcribe(std::move(file), std::move(bias));
    const QString text = co_await std::move(heard);
    co_return text;
}

QCoro::Task<QString> SpeechEngineAdapter::transcribeSamples(std::vector<float> samples, bool aggressive, QString bias)
{
    std::shared_ptr<SpeechEngine> engine = engine_;
    QCoro::Task<QString> heard = engine->transcribe(std::move(samples), aggressive, std::move(bias));
    const QString text = co_await std::move(heard);
    co_return text;
}
