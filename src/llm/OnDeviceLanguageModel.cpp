#include "llm/OnDeviceLanguageModel.h"

#include "storage/DataFolder.h"
#include "llm/LanguageModelFile.h"
#include "llm/LlamaLanguageModel.h"
#include "llm/ModelAvailability.h"
#include "storage/ModelDownload.h"
#include "storage/ModelFolderWatch.h"

#include <QFile>
#include <QFileInfo>
#include <QPromise>

#include <algorithm>

#include <sys/stat.h>

namespace {

QString ggufProblem(const QString& path)
{
    const QString problem = LanguageModelFile::problem(path);
    return problem.isEmpty() ? problem : QStringLiteral("the on-device model file is damaged (") + problem + u')';
}

// A session of a model that cannot answer: every request fails with the reason.
class UnavailableSession final : public LanguageModelSession {
public:
    explicit UnavailableSession(QString reason) : m_reason(std::move(reason)) {}

    QFuture<Response> respond(const QString&, const Options&) override
    {
        QPromise<Response> promise;
        promise.start();
        promise.addResult(Response::failed(m_reason));
        promise.finish();
        return promise.future();
    }
    void prewarm() override {}

private:
    QString m_reason;
};

} // namespace

OnDeviceLanguageModel::OnDeviceLanguageModel(QObject* parent) : OnDeviceLanguageModel(Settings(), parent) {}

OnDeviceLanguageModel::OnDeviceLanguageModel(Settings settings, QObject* parent)
    : QObject(parent), m_settings(std::move(settings))
{
    connect(this, &OnDeviceLanguageModel::availabilityChanged, this, [] { ModelAvailability::announce(); });
    if (m_settings.folder.isEmpty())
        m_settings.folder = DataFolder::file(QStringLiteral("models"));
    // Checked here, not at the first request: a damaged file is never loaded
    // and is downloaded again at the first need.
    m_seenStamp = fileStamp();
    if (QFileInfo(modelPath()).isFile()) {
        m_fileProblem = ggufProblem(modelPath());
        if (m_fileProblem.isEmpty())
            useFile();
    }
    auto* watch = new ModelFolderWatch(m_settings.folder, ModelFolderWatch::settleMs, this);
    connect(watch, &ModelFolderWatch::changed, this, &OnDeviceLanguageModel::modelFileChanged);
}

OnDeviceLanguageModel::~OnDeviceLanguageModel() = default;

QString OnDeviceLanguageModel::modelPath() const
{
    return m_settings.folder + QLatin1Char('/') + m_settings.model.fileName;
}

QByteArray OnDeviceLanguageModel::fileStamp() const
{
    struct stat st {};
    if (::stat(QFile::encodeName(modelPath()).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    return QByteArray::number(qint64(st.st_size)) + ' ' + QByteArray::number(qint64(st.st_mtim.tv_sec)) + '.'
        + QByteArray::number(qint64(st.st_mtim.tv_nsec)) + ' ' + QByteArray::number(quint64(st.st_ino));
}

void OnDeviceLanguageModel::modelFileChanged()
{
    const QByteArray stamp = fileStamp();
    if (stamp == m_seenStamp)
        return;
    m_seenStamp = stamp;
    const QString problem = stamp.isEmpty() ? QString() : ggufProblem(modelPath());
    if (!stamp.isEmpty() && problem.isEmpty() && m_download) {
        // Put in place by other means while ours was still coming.
        m_download->disconnect(this);
        m_download->cancel();
        m_download->deleteLater();
        m_download = nullptr;
    }
    {
        std::lock_guard lock(m_lock);
        if (m_downloading && !m_download)
            m_downloading = false;
        m_llama.reset();
        m_fileProblem = problem;
        if (!stamp.isEmpty() && problem.isEmpty())
            m_downloadError.clear();
    }
    if (!stamp.isEmpty() && problem.isEmpty())
        useFile();
    Q_EMIT availabilityChanged();
}

void OnDeviceLanguageModel::useFile()
{
    LlamaLanguageModel::Settings settings;
    settings.modelPath = modelPath();
    settings.threads = m_settings.threads;
    auto llama = std::make_shared<LlamaLanguageModel>(settings);
    llama->load();
    std::lock_guard lock(m_lock);
    m_llama = std::move(llama);
}

LanguageModel::Availability OnDeviceLanguageModel::availability()
{
    return status(true);
}

LanguageModel::Availability OnDeviceLanguageModel::currentAvailability()
{
    return status(false);
}

LanguageModel::Availability OnDeviceLanguageModel::status(bool startDownload)
{
    std::unique_lock lock(m_lock);
    if (m_llama) {
        auto llama = m_llama;
        lock.unlock();
        return llama->availability();
    }
    if (m_downloading) {
        if (m_total > 0)
            return {false, QStringLiteral("the on-device model is downloading (%1 %)").arg(m_received * 100 / m_total)};
        return {false, QStringLiteral("the on-device model is downloading")};
    }
    if (!m_downloadError.isEmpty())
        return {false, QStringLiteral("the on-device model could not be downloaded: ") + m_downloadError};
    if (startDownload && m_settings.downloadOnFirstNeed && !m_downloadTried) {
        m_downloadTried = true;
        QMetaObject::invokeMethod(this, &OnDeviceLanguageModel::download, Qt::QueuedConnection);
    }
    if (!m_fileProblem.isEmpty())
        return {false, m_fileProblem};
    return {false, QStringLiteral("the on-device model is not downloaded yet")};
}

std::shared_ptr<LanguageModelSession> OnDeviceLanguageModel::makeSession(const ModelTranscript& transcript)
{
    std::unique_lock lock(m_lock);
    if (auto llama = m_llama) {
        lock.unlock();
        return llama->makeSession(transcript);
    }
    lock.unlock();
    return std::make_shared<UnavailableSession>(availability().reason);
}

void OnDeviceLanguageModel::download()
{
    {
        std::lock_guard lock(m_lock);
        if (m_llama || m_downloading)
            return;
        m_downloading = true;
        m_downloadTried = true;
        m_downloadError.clear();
        m_received = 0;
        m_total = m_settings.model.size;
    }
    DataFolder::ensure();
    const QUrl url(m_settings.baseUrl + m_settings.model.path);
    m_download = new ModelDownload(url, modelPath(),
                                   {m_settings.model.size, m_settings.model.sha256Hex, ggufProblem}, this);
    connect(m_download, &ModelDownload::progress, this, [this](qint64 received, qint64 total) {
        {
            std::lock_guard lock(m_lock);
            m_received = received;
            m_total = total;
        }
        Q_EMIT downloadProgress(received, total);
    });
    connect(m_download, &ModelDownload::finished, this, &OnDeviceLanguageModel::onDownloaded);
    Q_EMIT availabilityChanged();
    m_download->start();
}

void OnDeviceLanguageModel::onDownloaded(bool ok, const QString& error)
{
    m_download->deleteLater();
    m_download = nullptr;
    if (ok) {
        m_seenStamp = fileStamp();
        m_fileProblem.clear();
        useFile();
    }
    {
        std::lock_guard lock(m_lock);
        m_downloading = false;
        m_downloadError = ok ? QString() : error;
    }
    Q_EMIT availabilityChanged();
}
