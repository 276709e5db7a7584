// Model downloads from a local base address.
#include "storage/ModelDownload.h"
#include "llm/LanguageModelCatalogue.h"
#include "llm/OnDeviceLanguageModel.h"

#include "speech/LocalModelServer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

void writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

QString notGguf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(4) == "GGUF" ? QString() : QStringLiteral("not a model");
}

// Runs the event loop until `done` holds or the time is up.
bool waitUntil(const std::function<bool()>& done, int ms = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Starts the download and waits for its outcome: (ok, error).
std::pair<bool, QString> run(ModelDownload& download)
{
    std::optional<std::pair<bool, QString>> finished;
    const auto connection = QObject::connect(&download, &ModelDownload::finished,
                                             [&](bool ok, const QString& error) { finished.emplace(ok, error); });
    download.start();
    const bool done = waitUntil([&] { return finished.has_value(); });
    QObject::disconnect(connection);
    return done ? *finished : std::pair<bool, QString>(false, QStringLiteral("timed out"));
}

// A GGUF-looking file served over HTTP, downloaded into a temporary folder.
struct HttpModel {
    QTemporaryDir dir;
    LocalModelServer server;
    QByteArray model = QByteArrayLiteral("GGUF") + QByteArray(200000, 'm');
    QString target = dir.filePath(QStringLiteral("models/out.gguf"));
    QString part = target + QStringLiteral(".part");

    HttpModel() { server.serve(QStringLiteral("/hub/model.gguf"), model); }
    QUrl url() const { return QUrl(server.base().toString() + QStringLiteral("/model.gguf")); }
    QByteArray sha() const { return QCryptographicHash::hash(model, QCryptographicHash::Sha256).toHex(); }
    void leavePart(const QByteArray& data)
    {
        QDir().mkpath(dir.filePath(QStringLiteral("models")));
        writeFile(part, data);
    }
};

} // namespace

TEST(ModelDownload, ChecksTheFileBeforeItTakesTheTargetName)
{
    QTemporaryDir source;
    QTemporaryDir target;
    const QByteArray model = QByteArrayLiteral("GGUF") + QByteArray(100000, 'x');
    writeFile(source.filePath(QStringLiteral("model.gguf")), model);
    writeFile(source.filePath(QStringLiteral("text.gguf")), QByteArray(500, 't'));
    const QByteArray sha = QCryptographicHash::hash(model, QCryptographicHash::Sha256).toHex();

    struct Case {
        const char* file;
        ModelDownload::Expected expected;
        bool ok;
    };
    const Case cases[] = {
        {"model.gguf", {model.size(), sha, notGguf}, true},
        {"model.gguf", {0, {}, notGguf}, true},
        {"model.gguf", {model.size() + 1, {}, {}}, false},
        {"model.gguf", {0, QByteArray(64, '0'), {}}, false},
        {"text.gguf", {0, {}, notGguf}, false},
        {"absent.gguf", {}, false},
    };
    for (const Case& c : cases) {
        const QString destination = target.filePath(QStringLiteral("models/out.gguf"));
        QFile::remove(destination);
        ModelDownload download(QUrl::fromLocalFile(source.filePath(QString::fromUtf8(c.file))), destination,
                               c.expected);
        const auto [ok, error] = run(download);
        ASSERT_NE(error, QStringLiteral("timed out")) << c.file;
        EXPECT_EQ(ok, c.ok) << c.file << ": " << error.toStdString();
        EXPECT_EQ(QFile::exists(destination), c.ok) << c.file;
        EXPECT_FALSE(QFile::exists(destination + QStringLiteral(".part"))) << c.file;
        if (c.ok) {
            QFile file(destination);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), model);
        }
    }
}

TEST(ModelDownload, ResumesOverHttpAndNeverInstallsABrokenFile)
{
    using Mode = LocalModelServer::Mode;
    struct Case {
        const char* what;
        std::optional<QByteArray> part;   // left by an earlier attempt
        Mode mode;
        qint64 size;                      // expected size, -1: the model's
        bool pinSha;
        bool ok;
        QList<QByteArray> ranges;         // one per request
        bool partLeft;
    };
    HttpModel h;
    const qint64 n = h.model.size();
    const QByteArray half = h.model.left(n / 2);
    const QByteArray from = "bytes=" + QByteArray::number(n / 2) + '-';
    const Case cases[] = {
        {"resumes the first half", half, Mode::Normal, -1, true, true, {from}, false},
        {"resumes without a pinned size", half, Mode::Normal, 0, false, true, {from}, false},
        {"server ignores the range", QByteArray(100, 'x'), Mode::IgnoreRange, 0, true, true, {"bytes=100-"}, false},
        {"part already complete", h.model, Mode::Normal, 0, false, true, {"bytes=" + QByteArray::number(n) + '-'}, false},
        {"part longer than the file", h.model + "tail", Mode::Normal, 0, true, true,
         {"bytes=" + QByteArray::number(n + 4) + '-', {}}, false},
        {"part not from this file", QByteArray(n / 2, 'x'), Mode::Normal, -1, true, false, {from}, false},
        {"longer than expected", std::nullopt, Mode::Normal, n - 10, false, false, {{}}, false},
        {"interrupted", std::nullopt, Mode::Truncate, -1, false, false, {{}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(h.dir.filePath(QStringLiteral("models"))).removeRecursively();
        if (c.part)
            h.leavePart(*c.part);
        h.server.setMode(c.mode);
        const int before = h.server.requestCount();
        ModelDownload download(h.url(), h.target,
                               {c.size < 0 ? n : c.size, c.pinSha ? h.sha() : QByteArray(), notGguf});
        const auto [ok, error] = run(download);
        EXPECT_EQ(ok, c.ok) << error.toStdString();
        EXPECT_EQ(h.server.ranges().mid(before), c.ranges);
        EXPECT_EQ(QFile::exists(h.part), c.partLeft);
        if (c.ok)
            EXPECT_EQ(readFile(h.target), h.model);
        else
            EXPECT_FALSE(QFile::exists(h.target));
    }
}

TEST(ModelDownload, InterruptedOrCancelledDownloadContinuesOnTheNextStart)
{
    HttpModel h;
    h.model += QByteArray(8 << 20, 'b');
    h.server.serve(QStringLiteral("/hub/model.gguf"), h.model);
    const ModelDownload::Expected expected {h.model.size(), h.sha(), notGguf};

    // Cancelled (the application quit) after the first bytes arrived.
    {
        ModelDownload download(h.url(), h.target, expected);
        QObject::connect(&download, &ModelDownload::progress, &download, &ModelDownload::cancel);
        download.start();
        ASSERT_TRUE(waitUntil([&] { return !download.isRunning(); }));
    }
    const qint64 kept = QFileInfo(h.part).size();
    EXPECT_GT(kept, 0);
    EXPECT_FALSE(QFile::exists(h.target));

    // Cut off by the server: the part grows, nothing is installed.
    h.server.setMode(LocalModelServer::Mode::Truncate);
    ModelDownload download(h.url(), h.target, expected);
    EXPECT_FALSE(run(download).first);
    EXPECT_EQ(h.server.ranges().last(), "bytes=" + QByteArray::number(kept) + '-');
    const qint64 grown = QFileInfo(h.part).size();
    EXPECT_GT(grown, kept);
    EXPECT_FALSE(QFile::exists(h.target));

    h.server.setMode(LocalModelServer::Mode::Normal);
    const auto [ok, error] = run(download);
    ASSERT_TRUE(ok) << error.toStdString();
    EXPECT_EQ(h.server.ranges().last(), "bytes=" + QByteArray::number(grown) + '-');
    EXPECT_EQ(download.received(), h.model.size());
    EXPECT_EQ(readFile(h.target), h.model);
    EXPECT_FALSE(QFile::exists(h.part));
}

// The tiny generated model, "downloaded" from the test models' folder into
// `folder`.
OnDeviceLanguageModel::Settings tinyModelFrom(const QTemporaryDir& folder)
{
    OnDeviceLanguageModel::Settings settings;
    settings.model.fileName = QStringLiteral("tiny.gguf");
    settings.model.path = QStringLiteral("llama-tiny.gguf");
    settings.model.size = 0; // not the published file: nothing pinned
    settings.model.sha256Hex.clear();
    settings.baseUrl = QUrl::fromLocalFile(QStringLiteral(VOCELLE_TEST_MODELS_DIR "/")).toString();
    settings.folder = folder.path();
    settings.threads = 2;
    return settings;
}

TEST(OnDeviceLanguageModel, IsUnavailableUntilTheFirstNeedDownloadsIt)
{
    const QString tiny = QStringLiteral(VOCELLE_TEST_MODELS_DIR "/llama-tiny.gguf");
    if (!QFile::exists(tiny))
        GTEST_SKIP() << "no tiny test model";
    QTemporaryDir folder;
    const OnDeviceLanguageModel::Settings settings = tinyModelFrom(folder);
    OnDeviceLanguageModel model(settings);
    int changed = 0;
    QObject::connect(&model, &OnDeviceLanguageModel::availabilityChanged, [&] { ++changed; });

    const auto first = model.availability();
    EXPECT_FALSE(first.available);
    EXPECT_EQ(first.reason, QStringLiteral("the on-device model is not downloaded yet"));
    const auto refused = model.makeSession(QStringLiteral("Be brief."))->respond(QStringLiteral("hi"), {}).result();
    EXPECT_EQ(refused.kind, LanguageModelSession::Response::Kind::Failed);

    ASSERT_TRUE(waitUntil([&] { return changed >= 2; }));
    EXPECT_TRUE(model.availability().available) << model.availability().reason.toStdString();
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("tiny.gguf"))));
}

// A damaged file found at start is never loaded: it is named as the reason
// and replaced by the download at the first need.
TEST(OnDeviceLanguageModel, DamagedFileIsFoundAtStartAndDownloadedAgain)
{
    QFile tinyFile(QStringLiteral(VOCELLE_TEST_MODELS_DIR "/llama-tiny.gguf"));
    if (!tinyFile.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "no tiny test model";
    const QByteArray tiny = tinyFile.readAll();
    QTemporaryDir folder;
    const OnDeviceLanguageModel::Settings settings = tinyModelFrom(folder);
    {
        QFile damaged(folder.filePath(QStringLiteral("tiny.gguf")));
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write(tiny.left(tiny.size() / 2));
    }
    OnDeviceLanguageModel model(settings);
    int changed = 0;
    QObject::connect(&model, &OnDeviceLanguageModel::availabilityChanged, [&] { ++changed; });
    const auto first = model.currentAvailability();
    EXPECT_FALSE(first.available);
    EXPECT_TRUE(first.reason.startsWith(QStringLiteral("the on-device model file is damaged"))) << first.reason.toStdString();

    model.availability(); // the first need
    ASSERT_TRUE(waitUntil([&] { return changed >= 2; }));
    EXPECT_TRUE(model.availability().available) << model.availability().reason.toStdString();
    EXPECT_EQ(readFile(folder.filePath(QStringLiteral("tiny.gguf"))), tiny);
}

// A model file put in place while the application runs, by any means but
// its own download, is used at once; a damaged one that replaces it, and its
// removal, make the model unavailable again, with the reason.
TEST(OnDeviceLanguageModel, FileCopiedInWhileRunningIsUsed)
{
    const QString tiny = QStringLiteral(VOCELLE_TEST_MODELS_DIR "/llama-tiny.gguf");
    if (!QFile::exists(tiny))
        GTEST_SKIP() << "no tiny test model";
    QTemporaryDir folder;
    OnDeviceLanguageModel::Settings settings = tinyModelFrom(folder);
    settings.downloadOnFirstNeed = false;
    OnDeviceLanguageModel model(settings);
    int changed = 0;
    QObject::connect(&model, &OnDeviceLanguageModel::availabilityChanged, [&] { ++changed; });
    EXPECT_FALSE(model.availability().available);

    const QString installed = folder.filePath(QStringLiteral("tiny.gguf"));
    ASSERT_TRUE(QFile::copy(tiny, installed));
    ASSERT_TRUE(waitUntil([&] { return changed >= 1; }));
    EXPECT_TRUE(model.availability().available) << model.availability().reason.toStdString();

    writeFile(installed, readFile(tiny).left(4096));
    ASSERT_TRUE(waitUntil([&] { return changed >= 2; }));
    const auto damaged = model.availability();
    EXPECT_FALSE(damaged.available);
    EXPECT_TRUE(damaged.reason.startsWith(QStringLiteral("the on-device model file is damaged"))) << damaged.reason.toStdString();

    ASSERT_TRUE(QFile::remove(installed));
    ASSERT_TRUE(waitUntil([&] { return changed >= 3; }));
    EXPECT_EQ(model.availability().reason, QStringLiteral("the on-device model is not downloaded yet"));
}

TEST(OnDeviceLanguageModel, FailedDownloadIsAReasonUntilRetried)
{
    QTemporaryDir folder;
    OnDeviceLanguageModel::Settings settings;
    settings.baseUrl = QUrl::fromLocalFile(folder.filePath(QStringLiteral("nowhere/"))).toString();
    settings.folder = folder.path();
    OnDeviceLanguageModel model(settings);
    int changed = 0;
    QObject::connect(&model, &OnDeviceLanguageModel::availabilityChanged, [&] { ++changed; });
    model.availability();
    ASSERT_TRUE(waitUntil([&] { return changed >= 2; }));
    const auto availability = model.availability();
    EXPECT_FALSE(availability.available);
    EXPECT_TRUE(availability.reason.startsWith(QStringLiteral("the on-device model could not be downloaded: ")))
        << availability.reason.toStdString();
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
}

// The published model is pinned by size and SHA-256, from a fixed revision.
TEST(LanguageModelCatalogue, DefaultModelIsPinned)
{
    const LanguageModelCatalogue::Entry& entry = LanguageModelCatalogue::defaultModel();
    EXPECT_GT(entry.size, 1'000'000'000);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(QString::fromLatin1(entry.sha256Hex)).hasMatch());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("/resolve/[0-9a-f]{40}/")).match(entry.path).hasMatch()) << entry.path.toStdString();
}

// The download is used only when it is what the pins say, or, without a
// digest, when it has the length the server announced and a sound GGUF
// structure.
TEST(OnDeviceLanguageModel, DownloadIsCheckedAgainstItsPins)
{
    QFile tinyFile(QStringLiteral(VOCELLE_TEST_MODELS_DIR "/llama-tiny.gguf"));
    if (!tinyFile.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "no tiny test model";
    const QByteArray tiny = tinyFile.readAll();
    const QByteArray sha256 = QCryptographicHash::hash(tiny, QCryptographicHash::Sha256).toHex();
    struct Case {
        const char* what;
        qint64 size;
        QByteArray digest;
        LocalModelServer::Mode mode;
        QByteArray served;
        const char* reason; // empty: the model is used
    };
    const Case cases[] = {
        {"pinned and matching", tiny.size(), sha256, LocalModelServer::Mode::Normal, tiny, ""},
        {"another digest", tiny.size(), QByteArray(64, 'a'), LocalModelServer::Mode::Normal, tiny, "checksum mismatch"},
        {"another size", tiny.size() - 1, sha256, LocalModelServer::Mode::Normal, tiny, "size mismatch"},
        {"no digest, cut short", 0, {}, LocalModelServer::Mode::Truncate, tiny, "could not be downloaded"},
        {"no digest, not a model", 0, {}, LocalModelServer::Mode::Normal, QByteArray(8192, 'x'),
         "the on-device model file is damaged"},
        {"no digest, sound", 0, {}, LocalModelServer::Mode::Normal, tiny, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LocalModelServer server;
        server.serve(QStringLiteral("/hub/llama-tiny.gguf"), c.served);
        server.setMode(c.mode);
        QTemporaryDir folder;
        OnDeviceLanguageModel::Settings settings = tinyModelFrom(folder);
        settings.model.size = c.size;
        settings.model.sha256Hex = c.digest;
        settings.baseUrl = server.base().toString() + QLatin1Char('/');
        OnDeviceLanguageModel model(settings);
        int changed = 0;
        QObject::connect(&model, &OnDeviceLanguageModel::availabilityChanged, [&] { ++changed; });
        model.download();
        ASSERT_TRUE(waitUntil([&] { return changed >= 2; }));
        const auto availability = model.availability();
        EXPECT_EQ(availability.available, !*c.reason) << availability.reason.toStdString();
        EXPECT_TRUE(availability.reason.contains(QLatin1String(c.reason))) << availability.reason.toStdString();
        EXPECT_EQ(QFile::exists(folder.filePath(QStringLiteral("tiny.gguf"))), !*c.reason);
    }
}

TEST(OnDeviceLanguageModel, ResumesAnEarlierPartialDownload)
{
    QFile tinyFile(QStringLiteral(VOCELLE_TEST_MODELS_DIR "/llama-tiny.gguf"));
    if (!tinyFile.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "no tiny test model";
    const QByteArray tiny = tinyFile.readAll();
    LocalModelServer server;
    server.serve(QStringLiteral("/hub/llama-tiny.gguf"), tiny);
    QTemporaryDir folder;
    writeFile(folder.filePath(QStringLiteral("tiny.gguf.part")), tiny.left(tiny.size() / 2));
    OnDeviceLanguageModel::Settings settings;
    settings.model.fileName = QStringLiteral("tiny.gguf");
    settings.model.path = QStringLiteral("llama-tiny.gguf");
    settings.model.size = tiny.size();
    settings.model.sha256Hex.clear();
    settings.baseUrl = server.base().toString() + QLatin1Char('/');
    settings.folder = folder.path();
    settings.threads = 2;
    OnDeviceLanguageModel model(settings);
    qint64 firstReceived = -1;
    QObject::connect(&model, &OnDeviceLanguageModel::downloadProgress, [&](qint64 received, qint64) {
        if (firstReceived < 0)
            firstReceived = received;
    });
    int changed = 0;
    QObject::connect(&model, &OnDeviceLanguageModel::availabilityChanged, [&] { ++changed; });

    model.download();
    ASSERT_TRUE(waitUntil([&] { return changed >= 2; }));
    EXPECT_TRUE(model.availability().available) << model.availability().reason.toStdString();
    EXPECT_EQ(server.ranges(), QList<QByteArray>{"bytes=" + QByteArray::number(tiny.size() / 2) + '-'});
    EXPECT_GT(firstReceived, tiny.size() / 2); // progress counts the bytes already there
    EXPECT_EQ(readFile(folder.filePath(QStringLiteral("tiny.gguf"))), tiny);
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("tiny.gguf.part"))));
}
