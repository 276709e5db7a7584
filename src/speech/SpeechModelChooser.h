#pragma once

#include "speech/ModelProblem.h"
#include "speech/SpeechEngine.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

// Decides which speech engine is current, loads it and publishes the loading
// state. A Whisper model becomes current at once and loads; "parakeet-v2"
// puts a stand-by "base.en" Whisper engine in front while the Parakeet engine
// loads behind it, and swaps the Parakeet engine in once it loaded and no
// session runs. A model chosen while one serves loads behind that one the
// same way: the working engine stays current until the new one has loaded,
// and stays for good when it cannot. A load that failed is tried again
// quietly after a growing delay, or at once when the model files change, and
// says why it failed. Main thread. The session owns one and reaches its own
// state (configured model, idle, status text, settings write, waits) through
// Session.
class SpeechModelChooser : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool modelReady READ modelReady NOTIFY modelReadyChanged)
    Q_PROPERTY(bool modelLoadFailed READ modelLoadFailed NOTIFY modelLoadFailedChanged)
    Q_PROPERTY(QVariant modelDownloadProgress READ modelDownloadProgressValue NOTIFY modelDownloadProgressChanged)
    Q_PROPERTY(bool parakeetLoading READ parakeetLoading NOTIFY parakeetLoadingChanged)

public:
    // A new, unloaded engine for a model name.
    using Factory = std::function<std::shared_ptr<SpeechEngine>(const QString& name)>;

    struct Session {
        std::function<QString()> configuredModel;               // config.whisperModel
        std::function<bool()> idle;                             // session idle and not busy
        std::function<QString()> status;                        // the status line
        std::function<void(const QString&)> setStatus;
        std::function<void(const QString&)> storeModel;         // write "whisperlineModel", republish config
        std::function<QCoro::Task<>(int ms)> sleep;             // resumes on the main thread
        // The status line while no model serves and none is on its way
        // (read after the state is published); failedText when not given.
        std::function<QString()> noModelText;
    };

    static inline const QString loadingText = QStringLiteral("Loading model…");
    static inline const QString readyText = QStringLiteral("Ready");
    static inline const QString failedText = QStringLiteral("Model failed to load");
    // The status line this chooser put up for a missing model, while it shows.
    bool showsNoModel(const QString& status) const { return !m_noModelShown.isEmpty() && status == m_noModelShown; }

    SpeechModelChooser(Factory make, Session session, QObject* parent = nullptr);
    // The application's engines on the standard model source: Parakeet for
    // "parakeet-v2", Whisper for every other name.
    static Factory standard();

    // Makes the engine for the configured model current and loads it.
    void start();
    // Starts loading the configured model; returns at once.
    void loadCurrentModel();
    // Stores the choice and rebuilds and reloads the engine, behind the one
    // that serves when one does; refused (false, nothing stored) while a
    // session runs.
    bool setWhisperModel(const QString& name);
    // Model files appeared, changed or went away: a load that failed is
    // tried again now rather than at its next retry.
    void modelFilesChanged();
    // The waits between quiet retries of a failed load: the first, doubled
    // after each failure up to the longest.
    void setRetryDelays(int firstMs, int longestMs);
    // The wait before the next retry while one is due.
    std::optional<int> retryWaitMs() const
    {
        return m_retry.isActive() ? std::optional(m_retry.interval()) : std::nullopt;
    }

    std::shared_ptr<SpeechEngine> engine() const { return m_engine; }
    // The model the current engine runs ("base.en" while the stand-by serves).
    QString activeModel() const { return m_engineName; }
    bool modelReady() const { return m_modelReady; }
    bool modelLoadFailed() const { return m_modelLoadFailed; }
    std::optional<double> modelDownloadProgress() const { return m_downloadProgress; }
    // The model whose download progress is published; empty when none.
    QString downloadingModel() const { return m_downloadingModel; }
    bool parakeetLoading() const { return m_parakeetLoading; }
    // The chosen model while it loads behind the one that serves (Parakeet
    // behind the stand-by included); empty otherwise.
    QString pendingModel() const { return m_pending; }
    // The chosen model could not be loaded and another one serves meanwhile.
    bool chosenModelFailed() const { return m_chosenFailed; }
    // Why the latest load of the chosen model (or, while nothing serves, of
    // the one in front) failed, and which model that was; none while no
    // failure stands.
    ModelProblem loadProblem() const { return m_problem; }
    QString problemModel() const { return m_problem == ModelProblem::none ? QString() : m_problemModel; }

Q_SIGNALS:
    void engineChanged();
    void modelReadyChanged();
    void modelLoadFailedChanged();
    void modelDownloadProgressChanged();
    void parakeetLoadingChanged();
    void pendingModelChanged();
    void chosenModelFailedChanged();
    void loadProblemChanged();

private:
    using Engine = std::shared_ptr<SpeechEngine>;

    QCoro::Task<> whisperTask(Engine engine, quint64 generation);
    QCoro::Task<> parakeetTask(Engine standBy, Engine parakeet, quint64 generation);
    // The chosen engine loading behind the one that serves.
    QCoro::Task<> behindTask(Engine engine, quint64 generation);
    // One load with its progress published; false for a stale generation.
    QCoro::Task<bool> loadPublishing(Engine engine, QString name, quint64 generation);
    QCoro::Task<bool> swapInWhenIdle(Engine engine, quint64 generation);
    QCoro::Task<> retryUntilLoaded(quint64 generation);
    // One quiet attempt at what is still missing; true when nothing is.
    QCoro::Task<bool> retryOnce(quint64 generation);
    void publishLoad(bool ok, const Engine& engine);
    // Says so on the status line when nothing serves and nothing more is
    // on its way, replacing the loading text or an earlier such word.
    void showNoModel();
    // The chosen engine is still loading behind the one in front.
    bool behindLoading() const { return m_behind && !m_behindEnded; }
    // A retry loaded the current engine: no status "Loading model…" before it.
    void recovered();
    // A new choice behind the engine that serves.
    void loadBehind(const QString& name);
    // The chosen engine behind the one that serves has loaded or failed.
    void behindEnded(bool ok);
    // Starts a new generation: what an earlier choice still runs publishes nothing.
    quint64 startOver();
    bool parakeetChosen() const;
    bool current(quint64 generation) const { return generation == m_generation; }

    void setEngine(Engine engine, const QString& name);
    void setModelReady(bool v);
    void setModelLoadFailed(bool v);
    void setDownloadProgress(std::optional<double> v, const QString& model = {});
    void setParakeetLoading(bool v);
    void setPending(const QString& name);
    void setChosenFailed(bool v);
    void setProblem(ModelProblem problem, const QString& model = {});
    QVariant modelDownloadProgressValue() const;

    Factory m_make;
    Session m_session;
    Engine m_engine;
    QString m_engineName;
    // The engines of the running choice, kept for retries.
    Engine m_chosen;     // the engine in front: the Whisper engine, the stand-by, or the one that served
    QString m_chosenName;
    Engine m_behind;     // the chosen engine loading behind it, if any
    QString m_behindName;
    bool m_chosenLoaded = false;
    bool m_behindLoaded = false;
    bool m_behindEnded = false;
    QString m_noModelShown;
    quint64 m_generation = 0; // one per loadCurrentModel()
    QTimer m_retry;
    int m_firstRetryMs = 15'000;
    int m_longestRetryMs = 15 * 60'000;
    bool m_modelReady = false;
    bool m_modelLoadFailed = false;
    std::optional<double> m_downloadProgress;
    QString m_downloadingModel;
    bool m_parakeetLoading = false;
    QString m_pending;
    bool m_chosenFailed = false;
    ModelProblem m_problem = ModelProblem::none;
    QString m_problemModel;
};
