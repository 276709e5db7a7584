#include "speech/SpeechModelChooser.h"

#include "speech/ModelCatalog.h"
#include "speech/ParakeetTranscriber.h"
#include "speech/Transcriber.h"

#include <QCoroTimer>
#include <QPointer>
#include <QThread>

#include <algorithm>

namespace {

constexpr int idlePollMs = 300;

QString builtInName()
{
    return QString::fromLatin1(ModelCatalog::builtInName);
}

QString parakeetName()
{
    return QString::fromLatin1(ModelCatalog::parakeetName);
}

} // namespace

SpeechModelChooser::SpeechModelChooser(Factory make, Session session, QObject* parent)
    : QObject(parent)
    , m_make(std::move(make))
    , m_session(std::move(session))
{
    m_retry.setSingleShot(true);
}

SpeechModelChooser::Factory SpeechModelChooser::standard()
{
    return [](const QString& name) -> std::shared_ptr<SpeechEngine> {
        if (name == parakeetName())
            return std::make_shared<ParakeetTranscriber>();
        return std::make_shared<Transcriber>(name);
    };
}

bool SpeechModelChooser::parakeetChosen() const
{
    return m_session.configuredModel() == parakeetName();
}

void SpeechModelChooser::setRetryDelays(int firstMs, int longestMs)
{
    m_firstRetryMs = std::max(0, firstMs);
    m_longestRetryMs = std::max(m_firstRetryMs, longestMs);
}

void SpeechModelChooser::start()
{
    const QString name = m_session.configuredModel();
    setEngine(m_make(name), name);
    loadCurrentModel();
}

quint64 SpeechModelChooser::startOver()
{
    if (m_retry.isActive())
        m_retry.start(0); // the earlier choice's retries end
    setChosenFailed(false);
    setProblem(ModelProblem::none);
    setDownloadProgress(std::nullopt);
    m_behind.reset();
    m_behindName.clear();
    m_behindLoaded = false;
    m_behindEnded = false;
    setPending({});
    setParakeetLoading(false);
    return ++m_generation;
}

void SpeechModelChooser::loadCurrentModel()
{
    const quint64 generation = startOver();
    setModelReady(false);
    setModelLoadFailed(false);
    m_session.setStatus(loadingText);
    m_chosenLoaded = false;
    if (!parakeetChosen()) {
        m_chosen = m_engine;
        m_chosenName = m_engineName;
        whisperTask(m_engine, generation);
        return;
    }
    // Whatever engine was current is dropped unloaded.
    m_chosen = m_make(builtInName());
    m_chosenName = builtInName();
    m_behind = m_make(parakeetName());
    m_behindName = parakeetName();
    setEngine(m_chosen, builtInName());
    setPending(parakeetName());
    setParakeetLoading(true);
    parakeetTask(m_chosen, m_behind, generation);
}

bool SpeechModelChooser::setWhisperModel(const QString& name)
{
    if (!m_session.idle())
        return false;
    m_session.storeModel(name);
    if (!m_modelReady) {
        // Nothing works that could be kept: the new engine goes in front.
        setEngine(m_make(name), name);
        loadCurrentModel();
    } else if (name == m_engineName) {
        // The model that serves is chosen again: whatever loaded behind it ends.
        startOver();
    } else {
        loadBehind(name);
    }
    return true;
}

void SpeechModelChooser::loadBehind(const QString& name)
{
    const quint64 generation = startOver();
    m_chosen = m_engine;
    m_chosenName = m_engineName;
    m_chosenLoaded = true;
    m_behind = m_make(name);
    m_behindName = name;
    setPending(name);
    setParakeetLoading(name == parakeetName());
    behindTask(m_behind, generation);
}

void SpeechModelChooser::modelFilesChanged()
{
    if (m_retry.isActive())
        m_retry.start(0);
}

void SpeechModelChooser::publishLoad(bool ok, const Engine& engine)
{
    setModelReady(ok);
    setModelLoadFailed(!ok);
    setProblem(ok ? ModelProblem::none : engine->loadProblem(), m_engineName);
    if (ok && m_session.status() == loadingText)
        m_session.setStatus(readyText);
    // A stand-by that failed while the chosen model still loads behind it
    // is no failure yet: the status stays "Loading model…".
    else if (!ok && !behindLoading())
        showNoModel();
}

void SpeechModelChooser::showNoModel()
{
    if (m_modelReady)
        return;
    const QString status = m_session.status();
    const bool ours = status == loadingText || status == failedText || showsNoModel(status);
    m_noModelShown = m_session.noModelText ? m_session.noModelText() : failedText;
    if (ours && status != m_noModelShown)
        m_session.setStatus(m_noModelShown);
}

void SpeechModelChooser::recovered()
{
    setModelReady(true);
    setModelLoadFailed(false);
    if (!m_chosenFailed)
        setProblem(ModelProblem::none);
    const QString status = m_session.status();
    if (status == loadingText || status == failedText || showsNoModel(status))
        m_session.setStatus(readyText);
}

QCoro::Task<bool> SpeechModelChooser::loadPublishing(Engine engine, QString name, quint64 generation)
{
    QPointer<SpeechModelChooser> self(this);
    // Reports queued before the load ended are dropped once it has.
    auto ended = std::make_shared<bool>(false);
    auto publish = [self, generation, name, ended](double f) {
        if (self && !*ended && self->current(generation))
            self->setDownloadProgress(f < 1.0 ? std::optional(f) : std::nullopt, name);
    };
    auto progress = [publish, self](double f) {
        if (self && QThread::currentThread() == self->thread())
            publish(f);
        else if (self)
            QMetaObject::invokeMethod(self.data(), [publish, f] { publish(f); }, Qt::QueuedConnection);
    };
    auto loading = engine->load(progress);
    const bool ok = co_await loading;
    *ended = true;
    if (self && current(generation))
        setDownloadProgress(std::nullopt);
    co_return ok;
}

QCoro::Task<> SpeechModelChooser::whisperTask(Engine engine, quint64 generation)
{
    QPointer<SpeechModelChooser> self(this);
    auto loading = loadPublishing(engine, m_engineName, generation);
    const bool ok = co_await loading;
    if (!self)
        co_return;
    if (current(generation))
        m_chosenLoaded = ok;
    if (m_engine != engine)
        co_return; // another model was chosen meanwhile
    publishLoad(ok, engine);
    if (!ok && current(generation))
        retryUntilLoaded(generation);
}

QCoro::Task<> SpeechModelChooser::parakeetTask(Engine standBy, Engine parakeet, quint64 generation)
{
    QPointer<SpeechModelChooser> self(this);
    auto standByLoading = loadPublishing(standBy, builtInName(), generation);
    const bool standByOk = co_await standByLoading;
    if (!self)
        co_return;
    if (current(generation))
        m_chosenLoaded = standByOk;
    if (m_engine == standBy)
        publishLoad(standByOk, standBy);
    if (current(generation))
        behindTask(parakeet, generation);
}

QCoro::Task<> SpeechModelChooser::behindTask(Engine engine, quint64 generation)
{
    QPointer<SpeechModelChooser> self(this);
    auto loading = loadPublishing(engine, m_behindName, generation);
    const bool ok = co_await loading;
    if (!self || !current(generation))
        co_return; // a later choice owns what is published
    m_behindLoaded = ok;
    if (ok) {
        auto swapping = swapInWhenIdle(engine, generation);
        co_await swapping;
        if (!self || !current(generation))
            co_return;
    }
    behindEnded(ok);
    if (!ok)
        retryUntilLoaded(generation);
}

void SpeechModelChooser::behindEnded(bool ok)
{
    m_behindEnded = true;
    setParakeetLoading(false);
    setPending({});
    setChosenFailed(!ok);
    if (!ok)
        setProblem(m_behind->loadProblem(), m_behindName);
    else if (m_modelReady)
        setProblem(ModelProblem::none);
    if (!ok && !m_modelReady)
        showNoModel(); // nothing in front either
}

QCoro::Task<bool> SpeechModelChooser::swapInWhenIdle(Engine engine, quint64 generation)
{
    QPointer<SpeechModelChooser> self(this);
    // A transcription in flight finishes on the engine it started with.
    while (!m_session.idle()) {
        auto waiting = m_session.sleep(idlePollMs);
        co_await waiting;
        if (!self || !current(generation))
            co_return false;
    }
    if (m_session.configuredModel() != m_behindName)
        co_return false;
    setEngine(engine, m_behindName);
    // The one in front may have failed: the status follows the engine that serves.
    setChosenFailed(false);
    recovered();
    co_return true;
}

QCoro::Task<> SpeechModelChooser::retryUntilLoaded(quint64 generation)
{
    QPointer<SpeechModelChooser> self(this);
    int delay = m_firstRetryMs;
    for (;;) {
        m_retry.start(delay);
        // The timer's own wait: a wait on its timeout signal would bind the
        // signal's private tag, which Qt passes as a null pointer, to a
        // reference.
        auto due = qCoro(&m_retry).waitForTimeout(); // named: GCC 12 and co_await temporaries
        co_await due;
        if (!self || !current(generation))
            co_return;
        auto attempt = retryOnce(generation);
        const bool done = co_await attempt;
        if (!self || !current(generation) || done)
            co_return;
        delay = std::min(delay * 2, m_longestRetryMs);
    }
}

QCoro::Task<bool> SpeechModelChooser::retryOnce(quint64 generation)
{
    QPointer<SpeechModelChooser> self(this);
    const Engine chosen = m_chosen;
    const Engine behind = m_behind;
    if (!m_chosenLoaded) {
        auto loading = loadPublishing(chosen, m_chosenName, generation);
        const bool ok = co_await loading;
        if (!self || !current(generation))
            co_return true;
        m_chosenLoaded = ok;
        if (ok && m_engine == chosen)
            recovered();
        else if (m_engine == chosen && !m_chosenFailed)
            setProblem(chosen->loadProblem(), m_chosenName);
    }
    if (behind && !m_behindLoaded) {
        auto loading = loadPublishing(behind, m_behindName, generation);
        const bool ok = co_await loading;
        if (!self || !current(generation))
            co_return true;
        m_behindLoaded = ok;
        if (ok) {
            auto swapping = swapInWhenIdle(behind, generation);
            co_await swapping;
            if (!self || !current(generation))
                co_return true;
        }
        behindEnded(ok);
    }
    co_return behind ? m_behindLoaded : m_chosenLoaded;
}

void SpeechModelChooser::setEngine(Engine engine, const QString& name)
{
    m_engine = std::move(engine);
    m_engineName = name;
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

void SpeechModelChooser::setDownloadProgress(std::optional<double> v, const QString& model)
{
    m_downloadProgress = v;
    m_downloadingModel = v ? model : QString();
    Q_EMIT modelDownloadProgressChanged();
}

void SpeechModelChooser::setParakeetLoading(bool v)
{
    m_parakeetLoading = v;
    Q_EMIT parakeetLoadingChanged();
}

void SpeechModelChooser::setPending(const QString& name)
{
    m_pending = name;
    Q_EMIT pendingModelChanged();
}

void SpeechModelChooser::setChosenFailed(bool v)
{
    m_chosenFailed = v;
    Q_EMIT chosenModelFailedChanged();
}

void SpeechModelChooser::setProblem(ModelProblem problem, const QString& model)
{
    m_problem = problem;
    m_problemModel = problem == ModelProblem::none ? QString() : model;
    Q_EMIT loadProblemChanged();
    // A retry that failed otherwise: the missing model's words follow it.
    if (problem != ModelProblem::none && !m_modelReady && m_modelLoadFailed && !behindLoading())
        showNoModel();
}

QVariant SpeechModelChooser::modelDownloadProgressValue() const
{
    return m_downloadProgress ? QVariant(*m_downloadProgress) : QVariant();
}
