#include "platform/ModelDownload.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>

ModelDownload::ModelDownload(QUrl url, QString targetPath, Expected expected, QObject* parent)
    : QObject(parent)
    , m_url(std::move(url))
    , m_target(std::move(targetPath))
    , m_expected(std::move(expected))
    , m_network(new QNetworkAccessManager(this))
    , m_part(m_target + QStringLiteral(".part"))
{
}

ModelDownload::~ModelDownload()
{
    cancel();
}

void ModelDownload::start()
{
    if (m_reply)
        return;
    m_received = 0;
    m_total = m_expected.size;
    m_writeFailed = false;
    m_hash.reset();
    m_part.setFileName(m_target + QStringLiteral(".part"));
    QDir().mkpath(QFileInfo(m_target).absolutePath());
    if (!m_part.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        // Report on the next turn of the event loop, like every other outcome.
        const QString error = QStringLiteral("could not write %1").arg(m_part.fileName());
        QMetaObject::invokeMethod(this, [this, error] { Q_EMIT finished(false, error); }, Qt::QueuedConnection);
        return;
    }
    QNetworkRequest request(m_url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    m_reply = m_network->get(request);
    connect(m_reply, &QNetworkReply::readyRead, this, &ModelDownload::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &ModelDownload::onFinished);
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        if (total > 0 && m_expected.size <= 0)
            m_total = total;
        Q_EMIT progress(received, m_total);
    });
}

void ModelDownload::cancel()
{
    if (!m_reply)
        return;
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
    m_part.close();
    m_part.remove();
}

void ModelDownload::onReadyRead()
{
    if (!m_reply)
        return;
    const QByteArray data = m_reply->readAll();
    m_received += data.size();
    m_hash.addData(data);
    if (m_part.write(data) != data.size())
        m_writeFailed = true;
}

void ModelDownload::onFinished()
{
    if (!m_reply)
        return;
    onReadyRead();
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    reply->deleteLater();
    m_part.close();

    if (reply->error() != QNetworkReply::NoError)
        return fail(QStringLiteral("the download failed: %1").arg(reply->errorString()));
    if (m_writeFailed)
        return fail(QStringLiteral("could not write %1").arg(m_part.fileName()));
    if (m_expected.size > 0 && m_received != m_expected.size)
        return fail(QStringLiteral("the download has %1 bytes, expected %2").arg(m_received).arg(m_expected.size));
    if (!m_expected.sha256Hex.isEmpty() && m_hash.result().toHex() != m_expected.sha256Hex.toLower())
        return fail(QStringLiteral("the downloaded file does not match its checksum"));
    if (m_expected.check) {
        const QString error = m_expected.check(m_part.fileName());
        if (!error.isEmpty())
            return fail(error);
    }
    QFile::remove(m_target);
    if (!m_part.rename(m_target))
        return fail(QStringLiteral("could not move the download to %1").arg(m_target));
    Q_EMIT finished(true, QString());
}

void ModelDownload::fail(const QString& error)
{
    m_part.remove();
    Q_EMIT finished(false, error);
}
