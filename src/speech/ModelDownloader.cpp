#include "speech/ModelDownloader.h"

#include "speech/ModelFileCheck.h"
#include "speech/ModelSource.h"
#include "speech/Transcriber.h"

#include "storage/DataFolder.h"
#include "storage/JsonFile.h"
#include "storage/ModelDownload.h"

#include <QCoroFuture>
#include <QFile>
#include <QDateTime>
#include <QFileInfo>
#include <QThreadPool>
#include <QFuture>
#include <QHash>
#include <QPromise>

#include <algorithm>
#include <memory>

namespace ModelDownloader {

namespace {

Result failure(const QString& error, ModelProblem problem)
{
    return Result { {}, error, problem };
}

ModelProblem problemOf(ModelDownload::Failure failure)
{
    switch (failure) {
    case ModelDownload::Failure::connection:
        return ModelProblem::connection;
    case ModelDownload::Failure::server:
        return ModelProblem::server;
    case ModelDownload::Failure::check:
        return ModelProblem::badDownload;
    case ModelDownload::Failure::disk:
        return ModelProblem::disk;
    case ModelDownload::Failure::none:
        break;
    }
    return ModelProblem::server;
}

QString fileProblem(const ModelCatalog::Entry& entry, const QString& path)
{
    return entry.name == QLatin1String(ModelCatalog::parakeetName) ? ModelFileCheck::parakeetProblem(path)
                                                                   : ModelFileCheck::whisperProblem(path);
}

// A pinned file is hashed once: a small note beside it records the size and
// modification time it had when its sums matched, so later starts only hash
// it again when it has changed.
QString checkedNotePath(const QString& path)
{
    return path + QStringLiteral(".checked");
}

QByteArray checkedStamp(const QString& path)
{
    const QFileInfo info(path);
    return QByteArray::number(info.size()) + ' '
        + QByteArray::number(info.lastModified().toMSecsSinceEpoch()) + '\n';
}

bool pinned(const ModelCatalog::Entry& entry)
{
    return !entry.sha256.isEmpty() || !entry.sha1.isEmpty();
}

QCoro::Task<QString> digestProblem(ModelCatalog::Entry entry, QString path)
{
    if (!pinned(entry))
        co_return QString();
    QFile note(checkedNotePath(path));
    if (note.open(QIODevice::ReadOnly) && note.read(64) == checkedStamp(path))
        co_return QString();
    auto promise = std::make_shared<QPromise<QString>>();
    promise->start();
    QFuture<QString> hashing = promise->future();
    QThreadPool::globalInstance()->start([promise, entry, path] {
        promise->addResult(ModelDownload::digestProblem(path, entry.sha256, entry.sha1));
        promise->finish();
    });
    QString problem;
    problem = co_await hashing;
    if (problem.isEmpty())
        noteChecked(entry, path);
    co_return problem;
}

QCoro::Task<Result> fetchOnce(ModelCatalog::Entry entry, ModelSource source, SpeechEngine::Progress onProgress)
{
    const QString finalPath = source.downloadPath(entry);
    // A sound file that only differs from the published sums (one put there
    // by hand) is replaced when a download can be had, and used otherwise.
    bool usableAsFound = false;
    bool damagedCopy = false;
    if (QFileInfo(finalPath).isFile()) {
        QString problem = fileProblem(entry, finalPath);
        if (problem.isEmpty()) {
            auto hashing = digestProblem(entry, finalPath);
            problem = co_await hashing;
            usableAsFound = !problem.isEmpty();
        }
        if (problem.isEmpty())
            co_return Result { finalPath, {} };
        damagedCopy = !usableAsFound;
        // A damaged file is as good as none: fetch it again (the download
        // replaces it only once the new one has passed its checks).
        Transcriber::log(QStringLiteral("damaged model file, downloading it again: ") + problem);
    }
    if (source.downloadDir.startsWith(DataFolder::path() + QLatin1Char('/')))
        DataFolder::ensure(); // the data folder itself is private (0700)

    ModelDownload::Expected expected;
    expected.size = entry.sizeBytes;
    expected.sha256Hex = entry.sha256;
    expected.sha1Hex = entry.sha1;
    expected.check = [entry](const QString& path) { return fileProblem(entry, path); };
    ModelDownload download(source.url(entry), finalPath, std::move(expected));
    if (onProgress) {
        QObject::connect(&download, &ModelDownload::progress, [onProgress](qint64 received, qint64 total) {
            if (total > 0)
                onProgress(std::min(1.0, double(received) / double(total)) * 0.999);
        });
    }
    QPromise<QString> outcome; // the error, empty on success
    outcome.start();
    ModelDownload::Failure failed = ModelDownload::Failure::none;
    QObject::connect(&download, &ModelDownload::finished, [&outcome, &download, &failed](bool, const QString& error) {
        failed = download.failure();
        outcome.addResult(error);
        outcome.finish();
    });
    QFuture<QString> done = outcome.future();
    if (onProgress)
        onProgress(0.0); // a download is under way from here on
    download.start();
    QString error;
    error = co_await done;
    if (!error.isEmpty() && usableAsFound && fileProblem(entry, finalPath).isEmpty()) {
        Transcriber::log(QStringLiteral("using ") + entry.fileName
                         + QStringLiteral(" as found (it differs from the published sums): ") + error);
        co_return Result { finalPath, {} };
    }
    // A damaged copy stays the cause the user can act on, whatever stopped its replacement.
    if (!error.isEmpty())
        co_return failure(error, damagedCopy ? ModelProblem::damagedFile : problemOf(failed));
    noteChecked(entry, finalPath);
    if (onProgress)
        onProgress(1.0);
    co_return Result { finalPath, {} };
}

} // namespace

void noteChecked(const ModelCatalog::Entry& entry, const QString& path)
{
    if (!pinned(entry))
        return;
    JsonFile::writeBytes(checkedNotePath(path), checkedStamp(path));
}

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

} // namespace ModelDownloader
