#pragma once

#include "llm/LanguageModel.h"
#include "llm/LanguageModelCatalogue.h"

#include <QObject>
#include <QString>

#include <memory>
#include <mutex>

class LlamaLanguageModel;
class ModelDownload;

// The application's language model: the catalogue's model file in
// ~/.vocelle/models/, downloaded on first need, run with llama.cpp. While the
// file is missing or downloading the model is unavailable, with a reason.
// A file put in place, replaced or removed by other means while the
// application runs is noticed (see modelFileChanged).
class OnDeviceLanguageModel final : public QObject, public LanguageModel {
    Q_OBJECT

public:
    struct Settings {
        LanguageModelCatalogue::Entry model = LanguageModelCatalogue::defaultModel();
        QString baseUrl = LanguageModelCatalogue::defaultBaseUrl();
        QString folder;               // empty: ~/.vocelle/models
        int threads = 0;              // 0: what the process's compute budget has free
        bool downloadOnFirstNeed = true;
    };

    explicit OnDeviceLanguageModel(QObject* parent = nullptr);
    explicit OnDeviceLanguageModel(Settings settings, QObject* parent = nullptr);
    ~OnDeviceLanguageModel() override;

    QString modelPath() const;

    Availability availability() override;
    Availability currentAvailability() override;
    std::shared_ptr<LanguageModelSession> makeSession(const ModelTranscript& transcript) override;
    using LanguageModel::makeSession;

    // Starts the download unless the file is present or already coming.
    void download();
    // Looks at the model file again after the models folder changed: a
    // sound file that appeared or was replaced is loaded (a download of it
    // that is still running stops), a removed or damaged one is dropped.
    // Nothing happens while the file is as it was. Main thread.
    void modelFileChanged();

Q_SIGNALS:
    void downloadProgress(qint64 received, qint64 total);
    // The model became usable or stopped being so (download finished or
    // failed); announced to the whole application as well (ModelAvailability).
    void availabilityChanged();

private:
    void useFile();
    // What identifies the file on disk now: size, modification time, inode.
    QByteArray fileStamp() const;
    Availability status(bool startDownload);
    void onDownloaded(bool ok, const QString& error);

    Settings m_settings;
    mutable std::mutex m_lock;   // guards the fields below
    std::shared_ptr<LlamaLanguageModel> m_llama;
    bool m_downloading = false;
    bool m_downloadTried = false;
    qint64 m_received = 0;
    qint64 m_total = 0;
    QString m_downloadError;
    QString m_fileProblem; // why the file on disk was not used
    QByteArray m_seenStamp; // the file as last looked at (main thread)
    ModelDownload* m_download = nullptr;   // main thread only
};
