#include "speech/ModelDownloader.h"

#include "speech/ModelSource.h"

#include "app/DataFolder.h"

#include <QCoroFuture>
#include <QCoroNetworkReply>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPromise>
#include <QRegularExpression>

#include <memory>
#include <thread>

namespace ModelDownloader {

namespace {

constexpr quint32 ggmlMagic = 0x67676d6c; // "ggml", stored little-endian
constexpr int transferTimeoutMs = 60'000;

// Hashing a multi-gigabyte file must not stall the event loop.
QCoro::Task<QByteArray> sha256Of(QString path)
{
    auto promise = std::make_shared<QPromise<QByteArray>>();
    QFuture<QByteArray> future = promise->future();
    promise->start();
    std::thread([promise, path] {
        QFile f(path);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        QByteArray hex;
        if (f.open(QIODevice::ReadOnly) && hash.addData(&f))
            hex = hash.result().toHex();
        promise->addResult(hex);
        promise->finish();
    }).detach();
    QByteArray digest;
    digest = co_await future;
    co_return digest;
}

// "bytes 100-999/1000" → start 100, total 1000 (total -1 when "*").
bool parseContentRange(const QByteArray& value, qint64& start, qint64& total)
{
    static const QRegularExpression re(QStringLiteral("^bytes (\\d+)-(\\d+)/(\\d+|\\*)$"));
    const auto m = re.match(QString::fromLatin1(value.trimmed()));
    if (!m.hasMatch())
        return false;
    start = m.captured(1).toLongLong();
    total = m.captured(3) == QLatin1String("*") ? -1 : m.captured(3).toLongLong();
    return true;
}

Result failure(const QString& error)
{
    return Result { {}, error };
}

QCoro::Task<Result> fetchOnce(ModelCatalog::Entry entry, ModelSource source, SpeechEngine::Progress onProgress)
{
    const QString finalPath = source.downloadPath(entry);
    if (QFileInfo(finalPath).isFile())
        co_return Result { finalPath, {} };
    if (source.downloadDir.startsWith(DataFolder::path() + QLatin1Char('/')))
        DataFolder::ensure(); // the data folder itself is private (0700)
    if (!QDir().mkpath(source.downloadDir))
        co_return failure(QStringLiteral("cannot create the model folder"));

    const QString partPath = finalPath + QStringLiteral(".part");
    const QFileInfo partInfo(partPath);
    qint64 have = 0;
    if (partInfo.isFile())
        have = partInfo.size();
    if (entry.sizeBytes > 0 && have > entry.sizeBytes) {
        QFile::remove(partPath);
        have = 0;
    }
    QFile part(partPath); // opened once the server's answer is known

    QNetworkAccessManager nam;
    QNetworkRequest request(source.url(entry));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(transferTimeoutMs);
    if (have > 0)
        request.setRawHeader("Range", "bytes=" + QByteArray::number(have) + '-');

    std::unique_ptr<QNetworkReply> reply(nam.get(request));
    int status = 0;
    bool headed = false;
    bool writing = false;
    qint64 total = 0; // expected final size from the server, 0 when unknown
    qint64 written = 0;
    QString problem;

    auto head = [&] {
        headed = true;
        status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status == 206) {
            qint64 start = 0, whole = -1;
            if (!parseContentRange(reply->rawHeader("Content-Range"), start, whole) || start != have) {
                // Not the range we asked for: start over next time.
                problem = QStringLiteral("unexpected range from server");
                QFile::remove(partPath);
                reply->abort();
                return;
            }
            total = whole > 0 ? whole : 0;
            writing = part.open(QIODevice::WriteOnly | QIODevice::Append);
        } else if (status == 200) {
            have = 0;
            const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
            total = length > 0 ? length : 0;
            writing = part.open(QIODevice::WriteOnly | QIODevice::Truncate);
        } else {
            return;
        }
        if (!writing) {
            problem = QStringLiteral("cannot write ") + partPath;
            reply->abort();
        }
    };
    auto drain = [&] {
        if (!headed)
            head();
        if (!writing)
            return;
        const QByteArray bytes = reply->readAll();
        if (bytes.isEmpty())
            return;
        if (part.write(bytes) != bytes.size()) {
            problem = QStringLiteral("cannot write ") + partPath;
            writing = false;
            reply->abort();
            return;
        }
        written += bytes.size();
        const qint64 expected = entry.sizeBytes > 0 ? entry.sizeBytes : total;
        if (onProgress && expected > 0)
            onProgress(std::min(1.0, double(have + written) / double(expected)) * 0.999);
    };
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), drain);

    co_await reply.get();
    drain();
    part.close();

    if (!problem.isEmpty())
        co_return failure(problem);
    const bool rangeDone = status == 416 && have > 0; // the part already holds everything
    if (status != 200 && status != 206 && !rangeDone) {
        if (status == 0)
            co_return failure(reply->errorString());
        co_return failure(QStringLiteral("HTTP ") + QString::number(status));
    }
    if (reply->error() != QNetworkReply::NoError && !rangeDone)
        co_return failure(reply->errorString()); // the part stays for a resume

    const qint64 size = QFileInfo(partPath).size();
    const qint64 expected = entry.sizeBytes > 0 ? entry.sizeBytes : total;
    if (expected > 0 && size < expected)
        co_return failure(QStringLiteral("incomplete download (%1 of %2 bytes)").arg(size).arg(expected));
    if (expected > 0 && size > expected) {
        QFile::remove(partPath);
        co_return failure(QStringLiteral("size mismatch (%1, expected %2 bytes)").arg(size).arg(expected));
    }
    if (!entry.sha256.isEmpty()) {
        auto hashing = sha256Of(partPath);
        QByteArray digest;
        digest = co_await hashing;
        if (digest != entry.sha256.toLower()) {
            QFile::remove(partPath);
            co_return failure(QStringLiteral("checksum mismatch"));
        }
    }
    if (!hasModelHeader(partPath)) {
        QFile::remove(partPath);
        co_return failure(QStringLiteral("not a model file"));
    }
    QFile::remove(finalPath);
    if (!QFile::rename(partPath, finalPath))
        co_return failure(QStringLiteral("cannot install ") + finalPath);
    if (onProgress)
        onProgress(1.0);
    co_return Result { finalPath, {} };
}

} // namespace

QCoro::Task<Result> fetch(ModelCatalog::Entry entry, ModelSource source, SpeechEngine::Progress onProgress)
{
    static QHash<QString, QFuture<Result>> running;
    const QString key = source.downloadPath(entry);
    Result result;
    if (auto it = running.constFind(key); it != running.constEnd()) {
        QFuture<Result> running = *it;
        result = co_await running;
        co_return result;
    }

    QPromise<Result> promise;
    promise.start();
    running.insert(key, promise.future());
    auto fetching = fetchOnce(std::move(entry), std::move(source), std::move(onProgress));
    result = co_await fetching;
    running.remove(key);
    promise.addResult(result);
    promise.finish();
    co_return result;
}

bool hasModelHeader(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(4);
    if (head.size() != 4)
        return false;
    const auto* b = reinterpret_cast<const uchar*>(head.constData());
    const quint32 magic = quint32(b[0]) | quint32(b[1]) << 8 | quint32(b[2]) << 16 | quint32(b[3]) << 24;
    return magic == ggmlMagic;
}

} // namespace ModelDownloader
