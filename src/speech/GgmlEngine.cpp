#include "speech/GgmlEngine.h"

#include "platform/ComputeBudget.h"

#include "speech/RecordingFile.h"
#include "speech/Transcriber.h"
#include "platform/WorkerThreads.h"

#include <QCoroFuture>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QPromise>

#include <algorithm>

// Each transcription's wait for the cores, its threads and its time (off
// unless QT_LOGGING_RULES="vocelle.compute.debug=true").
Q_LOGGING_CATEGORY(computeLog, "vocelle.compute", QtInfoMsg)

GgmlEngine::GgmlEngine(ModelSource source)
    : m_source(std::move(source))
    , m_worker(std::make_unique<EngineWorker>())
{
    // At quit: abort what the worker computes and end it (the engine itself
    // may be kept alive by a coroutine that never resumes).
    m_quitHook = WorkerThreads::add([this] {
        m_closing = true;
        m_worker->stop();
    });
}

GgmlEngine::~GgmlEngine()
{
    shutdown();
}

void GgmlEngine::shutdown()
{
    m_closing = true;
    WorkerThreads::remove(m_quitHook);
    m_worker.reset();
}

bool GgmlEngine::abortThunk(void* aborted)
{
    return (*static_cast<const std::function<bool()>*>(aborted))();
}

QCoro::Task<bool> GgmlEngine::load(Progress onDownloadProgress)
{
    const auto keep = weak_from_this().lock();
    if (m_loaded)
        co_return true;
    if (m_loading.isValid() && !m_loading.isFinished()) {
        QFuture<bool> running = m_loading;
        const bool ok = co_await running;
        co_return ok;
    }

    QPromise<bool> promise;
    promise.start();
    m_loading = promise.future();
    m_problem = ModelProblem::unusable;
    auto loading = loadModel(std::move(onDownloadProgress));
    const bool ok = co_await loading;
    m_loaded = ok;
    if (ok)
        m_problem = ModelProblem::none;
    // The library's state made by the load goes after the threads at exit.
    WorkerThreads::rearmExitGuard();
    m_failedLoads = ok ? 0 : m_failedLoads + 1;
    if (!ok) {
        constexpr int firstWaitS = 5, longestWaitS = 300;
        const int wait = std::min(longestWaitS, firstWaitS << std::min(m_failedLoads - 1, 6));
        m_nextLoad = std::chrono::steady_clock::now() + std::chrono::seconds(wait);
    }
    promise.addResult(ok);
    promise.finish();
    co_return ok;
}

QCoro::Task<bool> GgmlEngine::loadWhenDue()
{
    const bool running = m_loading.isValid() && !m_loading.isFinished();
    if (!m_loaded && !running && m_failedLoads > 0 && std::chrono::steady_clock::now() < m_nextLoad)
        co_return false;
    auto loading = load();
    const bool ok = co_await loading;
    co_return ok;
}

QCoro::Task<QString> GgmlEngine::transcribe(QString file, QString bias)
{
    ++m_finals;
    auto running = run([file] { return RecordingFile::read16kMono(file); }, false, false, std::move(bias));
    std::optional<QString> text;
    text = co_await std::move(running);
    co_return text.value_or(QString());
}

QCoro::Task<QString> GgmlEngine::transcribe(std::vector<float> samples, bool aggressive, QString bias)
{
    return hear(std::move(samples), aggressive, std::move(bias), false);
}

QCoro::Task<QString> GgmlEngine::transcribeRest(std::vector<float> samples, QString bias)
{
    return hear(std::move(samples), false, std::move(bias), true);
}

QCoro::Task<std::optional<QString>> GgmlEngine::preview(std::vector<float> samples, QString bias)
{
    return glimpse(std::move(samples), std::move(bias), false);
}

QCoro::Task<std::optional<QString>> GgmlEngine::previewRest(std::vector<float> samples, QString bias)
{
    return glimpse(std::move(samples), std::move(bias), true);
}

QCoro::Task<QString> GgmlEngine::hear(std::vector<float> samples, bool aggressive, QString bias, bool rest)
{
    if (!aggressive)
        ++m_finals;
    if (samples.empty()) {
        // Nothing to recognize; the load still runs as it would for audio.
        auto loading = loadWhenDue();
        const bool ok = co_await loading;
        Q_UNUSED(ok);
        co_return QString();
    }
    auto shared = std::make_shared<std::vector<float>>(std::move(samples));
    auto running = run([shared] { return std::optional(std::move(*shared)); }, aggressive, aggressive,
                       std::move(bias), rest);
    std::optional<QString> text;
    text = co_await std::move(running);
    co_return text.value_or(QString());
}

QCoro::Task<std::optional<QString>> GgmlEngine::glimpse(std::vector<float> samples, QString bias, bool rest)
{
    if (samples.empty()) {
        auto loading = loadWhenDue();
        const bool ok = co_await loading;
        Q_UNUSED(ok);
        co_return std::optional<QString>(QString());
    }
    auto shared = std::make_shared<std::vector<float>>(std::move(samples));
    auto running = run([shared] { return std::optional(std::move(*shared)); }, true, true, std::move(bias), rest);
    std::optional<QString> text;
    text = co_await std::move(running);
    co_return text;
}

std::optional<QString> GgmlEngine::transcribeNow(const std::vector<float>& samples, const QString& bias,
                                                 std::chrono::steady_clock::time_point deadline)
{
    // Only once the worker has been stopped for good: the model context is
    // then the calling thread's alone.
    if (!m_loaded || !m_closing.load() || !m_worker)
        return std::nullopt;
    m_worker->stop();
    if (samples.empty())
        return QString();
    const auto late = [deadline] { return std::chrono::steady_clock::now() >= deadline; };
    std::optional<ComputeBudget::Lease> lease
        = ComputeBudget::shared().acquire(ComputeBudget::Priority::Foreground, late);
    if (!lease)
        return std::nullopt;
    m_decodeThreads = m_threads > 0 ? m_threads.load() : lease->threads();
    m_decodingRest = false;
    const std::function<bool()> aborted = late;
    const std::optional<QString> text = decode(samples, bias, aborted);
    if (!text)
        return std::nullopt;
    return Transcriber::stripNonSpeech(*text, false);
}

QCoro::Task<std::optional<QString>> GgmlEngine::run(std::function<std::optional<std::vector<float>>()> audio,
                                                    bool preview, bool aggressive, QString bias, bool rest)
{
    const auto keep = weak_from_this().lock();
    const quint64 epoch = m_finals.load();
    auto loading = loadWhenDue();
    if (!co_await loading)
        co_return std::optional<QString>(QString());
    // GCC 12 destroys temporaries of a co_await expression twice: tasks are
    // made in a statement of their own, and results assigned, not initialized.
    auto decoding = m_worker->run<std::optional<QString>>(
        [this, audio = std::move(audio), preview, epoch, bias, rest]() -> std::optional<QString> {
            const auto outdated = [this, preview, epoch] {
                return m_closing.load() || (preview && m_finals.load() != epoch);
            };
            if (outdated())
                return std::nullopt;
            const std::optional<std::vector<float>> samples = audio();
            if (!samples)
                return std::nullopt;
            if (samples->empty())
                return QString();
            // A preview gives way to every transcription the user waits for
            // and to anything else that is in a hurry; the caller may try
            // it again later.
            QElapsedTimer clock;
            clock.start();
            std::optional<ComputeBudget::Lease> lease = ComputeBudget::shared().acquire(
                preview ? ComputeBudget::Priority::Background : ComputeBudget::Priority::Foreground, outdated);
            if (!lease)
                return std::nullopt;
            const qint64 waited = clock.restart();
            m_decodeThreads = m_threads > 0 ? m_threads.load() : lease->threads();
            m_decodingRest = rest;
            const std::function<bool()> aborted = [&] { return outdated() || lease->preempted(); };
            std::optional<QString> text = decode(*samples, bias, aborted);
            qCDebug(computeLog, "%s of %.1f s: waited %lld ms, %d threads, %lld ms%s", preview ? "preview" : "final",
                    double(samples->size()) / 16000.0, waited, m_decodeThreads, clock.elapsed(),
                    text ? "" : " (stopped)");
            return text;
        });
    std::optional<QString> text;
    text = co_await decoding;
    if (!text)
        co_return std::nullopt;
    co_return std::optional<QString>(Transcriber::stripNonSpeech(*text, aggressive));
}
