#pragma once

#include "speech/SpeechEngine.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

// Decides which speech engine is current, loads it and publishes the loading
// state. A Whisper model becomes current at once and loads; "parakeet-v2"
// puts a stand-by "base.en" Whisper engine in front while the Parakeet engine
// loads behind it, and swaps the Parakeet engine in once it loaded and no
// session runs. Main thread. The session owns one and reaches its own state
// (configured model, idle, status text, settings write) through Session.
class SpeechModelChooser : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool modelReady READ modelReady NOTIFY modelReadyChanged)
    Q_PROPERTY(bool modelLoadFailed READ modelLoadFailed NOTIFY modelLoadFailedChanged)
    Q_PROPERTY(QVariant modelDownloadProgress READ modelDownloadProgressValue NOTIFY modelDownloadProgressChanged)
    Q_PROPERTY(bool parakeetLoading READ parakeetLoading NOTIFY parakeetLoadingChanged)

public:
    using Factory = std::function<std::shared_ptr<SpeechEngine>(const QString& name)>;

    struct Session {
        std::function<QString()> configuredModel;               // config.whisperModel
        std::function<bool()> idle;                             // session idle and not busy
        std::function<QString()> status;                        // the status line
        std::function<void(const QString&)> setStatus;
        std::function<void(const QString&)> storeModel;         // write "whisperlineModel", republish config
    };

    static inline const QString loadingText = QStringLiteral("Loading model…");
    static inline const QString readyText = QStringLiteral("Ready");
    static inline const QString failedText = QStringLiteral("Model failed to load");

    // whisper makes a Transcriber for a variant name, parakeet a ParakeetTranscriber.
    SpeechModelChooser(Factory whisper, Factory parakeet, Session session, QObject* parent = nullptr);
    // The application's engines on the standard model source.
    static Factory standardWhisper();
    static Factory standardParakeet();

    // A new, unloaded engine for a model name.
    std::shared_ptr<SpeechEngine> makeEngine(const QString& name) const;

    // Makes the engine for the configured model current and loads it.
    void start();
    // Starts loading the configured model; returns at once.
    void loadCurrentModel();
    // Stores the choice and rebuilds and reloads the engine; refused (false,
    // nothing stored) while a session runs.
    bool setWhisperModel(const QString& name);

    std::shared_ptr<SpeechEngine> engine() const { return m_engine; }
    bool modelReady() const { return m_modelReady; }
    bool modelLoadFailed() const { return m_modelLoadFailed; }
    std::optional<double> modelDownloadProgress() const { return m_downloadProgress; }
    bool parakeetLoading() const { return m_parakeetLoading; }

Q_SIGNALS:
    void engineChanged();
    void modelReadyChanged();
    void modelLoadFailedChanged();
    void modelDownloadProgressChanged();
    void parakeetLoadingChanged();

private:
    QCoro::Task<> whisperTask(std::shared_ptr<SpeechEngine> engine);
    QCoro::Task<> parakeetTask(std::shared_ptr<SpeechEngine> standBy, std::shared_ptr<SpeechEngine> parakeet);
    void publishLoad(bool ok);
    bool parakeetChosen() const;

    void setEngine(std::shared_ptr<SpeechEngine> engine);
    void setModelReady(bool v);
    void setModelLoadFailed(bool v);
    void setDownloadProgress(std::optional<double> v);
    void setParakeetLoading(bool v);
    QVariant modelDownloadProgressValue() const;

    Factory m_whisper;
    Factory m_parakeet;
    Session m_session;
    std::shared_ptr<SpeechEngine> m_engine;
    bool m_modelReady = false;
    bool m_modelLoadFailed = false;
    std::optional<double> m_downloadProgress;
    bool m_parakeetLoading = false;
};
