#pragma once

#include "speech/EngineWorker.h"
#include "speech/ModelSource.h"
#include "speech/SpeechEngine.h"

#include <QFuture>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The common body of the two engines on whisper.cpp/ggml: one worker thread
// that owns the model context, loads that coalesce while one is running, and
// the cut-short rule for live-preview calls (see SpeechEngine).
class GgmlEngine : public SpeechEngine, public std::enable_shared_from_this<GgmlEngine> {
public:
    ~GgmlEngine() override;

    // Always attempts a load that is not done yet. A transcription loads
    // too, but after a failed load only once a growing wait has passed
    // (5 s, doubled after each failure, at most 5 min), so that a take
    // without a model does not try the network at every preview.
    QCoro::Task<bool> load(Progress onDownloadProgress = {}) final;
    QCoro::Task<QString> transcribe(QString file, QString bias) final;
    QCoro::Task<QString> transcribe(std::vector<float> samples, bool aggressive, QString bias) final;
    ModelProblem loadProblem() const final { return m_problem; }
    QCoro::Task<std::optional<QString>> preview(std::vector<float> samples, QString bias) final;
    QCoro::Task<QString> transcribeRest(std::vector<float> samples, QString bias) final;
    QCoro::Task<std::optional<QString>> previewRest(std::vector<float> samples, QString bias) final;
    std::optional<QString> transcribeNow(const std::vector<float>& samples, const QString& bias,
                                         std::chrono::steady_clock::time_point deadline) final;

    // Compute threads per call; 0 takes what the process's compute budget
    // has free at the time.
    void setThreads(int threads) { m_threads = threads; }

protected:
    explicit GgmlEngine(ModelSource source);

    // Stops the worker after what is queued; the most-derived destructor
    // calls it before freeing the context the worker uses.
    void shutdown();

    // Main thread: the whole load, download included; true when usable.
    // A failed load says why with setLoadProblem().
    virtual QCoro::Task<bool> loadModel(Progress onDownloadProgress) = 0;
    void setLoadProblem(ModelProblem problem) { m_problem = problem; }
    // Worker thread: the recognizer's text, or nothing on failure or abort.
    virtual std::optional<QString> decode(const std::vector<float>& samples, const QString& bias,
                                          const std::function<bool()>& aborted) = 0;

    EngineWorker& worker() { return *m_worker; }
    const ModelSource& source() const { return m_source; }
    // Worker thread: the threads of the running decode() call.
    int threads() const { return m_decodeThreads; }
    // Worker thread: the running decode() call's audio is the rest of a take
    // after words already heard.
    bool decodingRest() const { return m_decodingRest; }

    // Adapters for the libraries' abort and encoder-begin callbacks; the user
    // data is a const std::function<bool()>* returning "aborted".
    static bool abortThunk(void* aborted);

private:
    // The text; nothing when the decode was cut short or gave way.
    QCoro::Task<std::optional<QString>> run(std::function<std::optional<std::vector<float>>()> audio, bool preview,
                                            bool aggressive, QString bias, bool rest = false);
    QCoro::Task<QString> hear(std::vector<float> samples, bool aggressive, QString bias, bool rest);
    QCoro::Task<std::optional<QString>> glimpse(std::vector<float> samples, QString bias, bool rest);
    // The load a transcription asks for: false at once while the wait after
    // a failed load runs.
    QCoro::Task<bool> loadWhenDue();

    const ModelSource m_source;
    std::atomic<int> m_threads { 0 };
    int m_decodeThreads = 1; // worker thread
    bool m_decodingRest = false; // worker thread
    bool m_loaded = false; // main thread
    ModelProblem m_problem = ModelProblem::none; // main thread
    QFuture<bool> m_loading;
    int m_failedLoads = 0;                                   // main thread, in a row
    std::chrono::steady_clock::time_point m_nextLoad;        // main thread
    std::atomic<quint64> m_finals { 0 };
    std::atomic<bool> m_closing { false };
    std::unique_ptr<EngineWorker> m_worker;
    int m_quitHook = 0;
};
