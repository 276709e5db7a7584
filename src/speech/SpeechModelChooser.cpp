#include "speech/SpeechModelChooser.h"

#include "speech/ModelCatalog.h"
#include "speech/ParakeetTranscriber.h"
#include "speech/Transcriber.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QPointer>

#include <chrono>

namespace {
constexpr std::chrono::milliseconds idlePoll { 300 };
}

SpeechModelChooser::SpeechModelChooser(Factory whisper, Factory parakeet, Session session, QObject* parent)
    : QObject(parent)
    , m_whisper(std::move(whisper))
    , m_parakeet(std::move(parakeet))
    , m_session(std::move(session))
{
}

SpeechModelChooser::Factory SpeechModelChooser::standardWhisper()
{
    return [](const QString& name) {
        return std::make_shared<Transcriber>(name);
    };
}

SpeechModelChooser::Factory SpeechModelChooser::standardParakeet()
{
    return [](const QString&) {
        return std::make_shared<ParakeetTranscriber>();
    };
}

std::shared_ptr<SpeechEngine> SpeechModelChooser::makeEngine(const QString& name) const
{
    if (name == QLatin1String(ModelCatalog::parakeetName))
        return m_parakeet(name);
    return m_whisper(name);
}

bool SpeechModelChooser::parakeetChosen() const
{
    return m_session.configuredModel() == QLatin1String(ModelCatalog::parakeetName);
}

void SpeechModelChooser::start()
{
    setEngine(makeEngine(m_session.configuredModel()));
    loadCurrentModel();
}

void SpeechModelChooser::loadCurrentModel()
{
    setModelReady(false);
    setModelLoadFailed(false);
    setParakeetLoading(false);
    m_session.setStatus(loadingText);
    if (!parakeetChosen()) {
        whisperTask(m_engine);
        return;
    }
    auto standBy = m_whisper(QLatin1String(ModelCatalog::builtInName));
    auto parakeet = m_parakeet(QLatin1String(ModelCatalog::parakeetName));
    setEngine(standBy);
    setParakeetLoading(true);
    parakeetTask(standBy, parakeet);
}

bool SpeechModelChooser::setWhisperModel(const QString& name)
{
    if (!m_session.idle())
        return false;
    m_session.storeModel(name);
    setEngine(makeEngine(name));
    loadCurrentModel();
    return true;
}

void SpeechModelChooser::publishLoad(bool ok)
{
    setModelReady(ok);
    setModelLoadFailed(!ok);
    if (m_session.status() == loadingText)
        m_session.setStatus(ok ? readyText : failedText);
}

QCoro::Task<> SpeechModelChooser::whisperTask(std::shared_ptr<SpeechEngine> engine)
{
    QPointer<SpeechModelChooser> self(this);
    auto progress = [self](double f) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self, f] {
            if (self)
                self->setDownloadProgress(f < 1.0 ? std::optional(f) : std::nullopt);
        }, Qt::QueuedConnection);
    };
    auto loading = engine->load(progress);
    const bool ok = co_await loading;
    if (!self)
        co_return;
    setDownloadProgress(std::nullopt);
    if (m_engine == engine)
        publishLoad(ok);
}

QCoro::Task<> SpeechModelChooser::parakeetTask(std::shared_ptr<SpeechEngine> standBy,
                                               std::shared_ptr<SpeechEngine> parakeet)
{
    QPointer<SpeechModelChooser> self(this);
    auto standByLoading = standBy->load();
    const bool standByOk = co_await standByLoading;
    if (!self)
        co_return;
    if (m_engine == standBy)
        publishLoad(standByOk);

    auto loading = parakeet->load();
    const bool ok = co_await loading;
    if (!self)
        co_return;
    setDownloadProgress(std::nullopt);
    if (ok && parakeetChosen()) {
        while (!m_session.idle()) {
            auto pause = QCoro::sleepFor(idlePoll);
            co_await pause;
            if (!self)
                co_return;
        }
        if (parakeetChosen()) {
            setEngine(parakeet);
            setModelReady(true);
            setModelLoadFailed(false);
        }
    }
    setParakeetLoading(false);
}

void SpeechModelChooser::setEngine(std::shared_ptr<SpeechEngine> engine)
{
    m_engine = std::move(engine);
    Q_EMIT engineChanged();
}

void SpeechModelChooser::setModelReady(bool v)
{
    m_modelReady = v;
    Q_EMIT modelReadyChanged();
}

void SpeechModelChooser::setModelLoadFailed(bool v)
{
    m_modelLoadFailed = v;
    Q_EMIT modelLoadFailedChanged();
}

void SpeechModelChooser::setDownloadProgress(std::optional<double> v)
{
    m_downloadProgress = v;
    Q_EMIT modelDownloadProgressChanged();
}

void SpeechModelChooser::setParakeetLoading(bool v)
{
    m_parakeetLoading = v;
    Q_EMIT parakeetLoadingChanged();
}

QVariant SpeechModelChooser::modelDownloadProgressValue() const
{
    return m_downloadProgress ? QVariant(*m_downloadProgress) : QVariant();
}
