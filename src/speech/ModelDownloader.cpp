#include "speech/ModelDownloader.h"

#include "speech/ModelSource.h"

#include "storage/DataFolder.h"
#include "storage/ModelDownload.h"

#include <QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QHash>
#include <QPromise>

#include <algorithm>

namespace ModelDownloader {

namespace {

constexpr quint32 ggmlMagic = 0x67676d6c; // "ggml", stored little-endian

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

    ModelDownload::Expected expected;
    expected.size = entry.sizeBytes;
    expected.sha256Hex = entry.sha256;
    expected.check = [](const QString& path) {
        return hasModelHeader(path) ? QString() : QStringLiteral("not a model file");
    };
    ModelDownload download(source.url(entry), finalPath, std::move(expected));
    if (onProgress) {
        QObject::connect(&download, &ModelDownload::progress, [onProgress](qint64 received, qint64 total) {
            if (total > 0)
                onProgress(std::min(1.0, double(received) / double(total)) * 0.999);
        });
    }
    QPromise<QString> outcome; // the error, empty on success
    outcome.start();
    QObject::connect(&download, &ModelDownload::finished, [&outcome](bool, const QString& error) {
        outcome.addResult(error);
        outcome.finish();
    });
    QFuture<QString> done = outcome.future();
    download.start();
    QString error;
    error = co_await done;
    if (!error.isEmpty())
        co_return failure(error);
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
