#include "storage/ModelDownload.h"

#include "storage/DataFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPromise>
#include <QRegularExpression>
#include <QThreadPool>

#include <cstdio>
#include <memory>

namespace {

constexpr int transferTimeoutMs = 60'000;

// "bytes 100-999/1000" → first 100, whole 1000; "bytes */1000" → first -1.
// whole is -1 when the server leaves it open ("*").
bool parseContentRange(const QByteArray& value, qint64& first, qint64& whole)
{
    static const QRegularExpression re(QStringLiteral("^bytes (?:(\\d+)-\\d+|\\*)/(\\d+|\\*)$"));
    const auto m = re.match(QString::fromLatin1(value.trimmed()));
    if (!m.hasMatch())
        return false;
    first = m.captured(1).isEmpty() ? -1 : m.captured(1).toLongLong();
    whole = m.captured(2) == QLatin1String("*") ? -1 : m.captured(2).toLongLong();
    return true;
}

// Errors below 200 are those of the network and of proxies: nothing was
// heard from the server itself.
ModelDownload::Failure replyFailure(QNetworkReply::NetworkError error)
{
    return error < QNetworkReply::ContentAccessDenied ? ModelDownload::Failure::connection
                                                      : ModelDownload::Failure::server;
}

} // namespace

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

bool ModelDownload::resumable() const
{
    return m_url.scheme() == QLatin1String("https") || m_url.scheme() == QLatin1String("http");
}

void ModelDownload::start()
{
    if (m_running)
        return;
    m_running = true;
    m_restarted = false;
    m_failure = Failure::none;
    m_part.setFileName(m_target + QStringLiteral(".part"));
    if (!DataFolder::ensurePrivate(QFileInfo(m_target).absolutePath()).isEmpty())
        return failLater(QStringLiteral("cannot create the model folder"), Failure::disk);
    qint64 have = 0;
    if (const QFileInfo info(m_part.fileName()); resumable() && info.isFile())
        have = info.size();
    if (m_expected.size > 0 && have > m_expected.size) {
        m_part.remove();
        have = 0;
    }
    request(have);
}

void ModelDownload::cancel()
{
    if (!m_running)
        return;
    m_running = false;
    stopReply();
    delete m_hashing.data();
    m_part.close();
    if (!resumable())
        m_part.remove();
}

void ModelDownload::request(qint64 from)
{
    m_from = from;
    m_received = from;
    m_total = m_expected.size;
    m_headed = false;
    m_writing = false;
    m_accepted = false;
    m_restart = false;
    m_problem.clear();
    m_problemPart = Part::Keep;
    m_problemKind = Failure::none;

    QNetworkRequest request(m_url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(transferTimeoutMs);
    if (from > 0)
        request.setRawHeader("Range", "bytes=" + QByteArray::number(from) + '-');
    m_reply = m_network->get(request);
    connect(m_reply, &QNetworkReply::readyRead, this, &ModelDownload::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &ModelDownload::onFinished);
}

void ModelDownload::stopReply()
{
    if (!m_reply)
        return;
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

// Decides from the answer's status whether its body goes into the part.
bool ModelDownload::onHead()
{
    m_headed = true;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    qint64 whole = -1;
    QIODevice::OpenMode mode = QIODevice::WriteOnly;
    if (status == 206 && m_from > 0) {
        qint64 first = -1;
        if (!parseContentRange(m_reply->rawHeader("Content-Range"), first, whole) || first != m_from) {
            m_restart = true; // not the range asked for
            return false;
        }
        mode |= QIODevice::Append;
    } else if (status == 200 || (status == 0 && !resumable() && m_reply->error() == QNetworkReply::NoError)) {
        // The whole file, whatever was asked: start the part over.
        m_from = 0;
        m_received = 0;
        whole = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        mode |= QIODevice::Truncate;
    } else {
        return false; // an error answer, judged once it has finished
    }
    if (m_expected.size <= 0 && whole > 0)
        m_total = whole;
    if (!m_part.open(mode, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        m_problem = QStringLiteral("cannot write ") + m_part.fileName();
        m_problemKind = Failure::disk;
        return false;
    }
    m_accepted = m_writing = true;
    return true;
}

void ModelDownload::onReadyRead()
{
    if (!m_reply)
        return;
    if (!m_headed && !onHead()) {
        if (m_restart || !m_problem.isEmpty())
            m_reply->abort(); // may finish the reply at once: touch nothing after it
        return;
    }
    if (!m_writing)
        return;
    const QByteArray data = m_reply->readAll();
    if (data.isEmpty())
        return;
    if (m_part.write(data) != data.size()) {
        m_writing = false;
        m_problem = QStringLiteral("cannot write ") + m_part.fileName();
        m_problemKind = Failure::disk;
        m_reply->abort();
        return;
    }
    m_received += data.size();
    if (m_expected.size > 0 && m_received > m_expected.size) {
        m_writing = false;
        m_problem = QStringLiteral("size mismatch (more than the expected %1 bytes)").arg(m_expected.size);
        m_problemPart = Part::Remove;
        m_problemKind = Failure::check;
        m_reply->abort();
        return;
    }
    Q_EMIT progress(m_received, m_total);
}

void ModelDownload::onFinished()
{
    if (!m_reply)
        return;
    onReadyRead();
    if (!m_reply)
        return;
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    reply->disconnect(this);
    reply->deleteLater();
    m_part.close();

    if (m_restart)
        return restartOrFail();
    if (!m_problem.isEmpty())
        return fail(m_problem, m_problemPart, m_problemKind);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 416 && m_from > 0) {
        // Nothing after the part: it is complete if it has the file's length.
        qint64 first = -1, whole = -1;
        parseContentRange(reply->rawHeader("Content-Range"), first, whole);
        const qint64 length = m_expected.size > 0 ? m_expected.size : whole;
        if (length > 0 && length == m_from) {
            m_total = length;
            return verify();
        }
        return restartOrFail();
    }
    if (resumable() && !m_accepted) {
        if (status == 0)
            return fail(reply->errorString(), Part::Keep, replyFailure(reply->error()));
        return fail(QStringLiteral("HTTP ") + QString::number(status), Part::Keep, Failure::server);
    }
    if (reply->error() != QNetworkReply::NoError) // over HTTP(S) the part stays for a resume
        return fail(reply->errorString(), Part::Keep, replyFailure(reply->error()));
    verify();
}

// The part cannot be continued: fetch the whole file once more.
void ModelDownload::restartOrFail()
{
    if (m_restarted)
        return fail(QStringLiteral("unexpected range from the server"), Part::Remove, Failure::server);
    m_restarted = true;
    m_part.remove();
    request(0);
}

void ModelDownload::verify()
{
    const qint64 size = QFileInfo(m_part.fileName()).size();
    if (m_total > 0 && size < m_total)
        return fail(QStringLiteral("incomplete download (%1 of %2 bytes)").arg(size).arg(m_total), Part::Keep,
                    Failure::connection);
    if (m_total > 0 && size > m_total)
        return fail(QStringLiteral("size mismatch (%1, expected %2 bytes)").arg(size).arg(m_total), Part::Remove,
                    Failure::check);
    if (m_expected.sha256Hex.isEmpty() && m_expected.sha1Hex.isEmpty())
        return checkAndInstall();

    // Hashing a multi-gigabyte file must not stall the event loop.
    auto promise = std::make_shared<QPromise<QString>>();
    promise->start();
    auto* watcher = new QFutureWatcher<QString>(this);
    m_hashing = watcher;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        const QString problem = watcher->result();
        watcher->deleteLater();
        if (!problem.isEmpty())
            return fail(problem, Part::Remove, Failure::check);
        checkAndInstall();
    });
    watcher->setFuture(promise->future());
    QThreadPool::globalInstance()->start(
        [promise, path = m_part.fileName(), sha256 = m_expected.sha256Hex, sha1 = m_expected.sha1Hex] {
            promise->addResult(digestProblem(path, sha256, sha1));
            promise->finish();
        });
}

QString ModelDownload::digestProblem(const QString& path, const QByteArray& sha256Hex, const QByteArray& sha1Hex)
{
    if (sha256Hex.isEmpty() && sha1Hex.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read ") + path;
    QCryptographicHash sha256(QCryptographicHash::Sha256);
    QCryptographicHash sha1(QCryptographicHash::Sha1);
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = file.read(block.data(), block.size());
        if (n < 0)
            return QStringLiteral("cannot read ") + path;
        if (n == 0)
            break;
        const QByteArrayView chunk(block.constData(), n);
        if (!sha256Hex.isEmpty())
            sha256.addData(chunk);
        if (!sha1Hex.isEmpty())
            sha1.addData(chunk);
    }
    if (!sha256Hex.isEmpty() && sha256.result().toHex() != sha256Hex.toLower())
        return QStringLiteral("checksum mismatch");
    if (!sha1Hex.isEmpty() && sha1.result().toHex() != sha1Hex.toLower())
        return QStringLiteral("checksum mismatch");
    return {};
}

void ModelDownload::checkAndInstall()
{
    if (m_expected.check) {
        const QString error = m_expected.check(m_part.fileName());
        if (!error.isEmpty())
            return fail(error, Part::Remove, Failure::check);
    }
    // rename(2) replaces an existing target atomically.
    if (std::rename(QFile::encodeName(m_part.fileName()).constData(), QFile::encodeName(m_target).constData()) != 0)
        return fail(QStringLiteral("cannot install ") + m_target, Part::Keep, Failure::disk);
    m_running = false;
    Q_EMIT finished(true, QString());
}

void ModelDownload::fail(const QString& error, Part part, Failure kind)
{
    m_running = false;
    m_failure = kind;
    m_part.close();
    if (part == Part::Remove || !resumable())
        m_part.remove();
    Q_EMIT finished(false, error);
}

void ModelDownload::failLater(const QString& error, Failure kind)
{
    QMetaObject::invokeMethod(
        this,
        [this, error, kind] {
            if (m_running)
                fail(error, Part::Keep, kind);
        },
        Qt::QueuedConnection);
}
