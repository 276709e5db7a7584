#include "speech/ModelDownloader.h"
#include "speech/ModelSource.h"
#include "speech/STT.h"

#include "LocalModelServer.h"
#include "SpeechTestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using SpeechTest::readAll;
using SpeechTest::testModel;
using SpeechTest::writeAll;

namespace {

// Serves the tiny Whisper model as "small.en" from a local server.
struct ModelDownloaderTest : ::testing::Test {
    QTemporaryDir dir;
    LocalModelServer server;
    QByteArray model = readAll(testModel("whisper-tiny.bin"));
    ModelSource source;
    ModelCatalog::Entry entry;

    void SetUp() override
    {
        ASSERT_FALSE(model.isEmpty()) << "tiny test model missing";
        entry = { QStringLiteral("small.en"), QStringLiteral("ggml-small.en.bin"),
                  QStringLiteral("models/ggml-small.en.bin"), model.size(), 0, {} };
        source.entries = { entry };
        source.hub = server.base();
        source.builtInDir = dir.filePath(QStringLiteral("builtin"));
        source.downloadDir = dir.filePath(QStringLiteral("models"));
        server.serve(QStringLiteral("/hub/models/ggml-small.en.bin"), model);
    }

    ModelDownloader::Result fetch(QList<double>* progress = nullptr)
    {
        SpeechEngine::Progress cb;
        if (progress)
            cb = [progress](double f) { progress->append(f); };
        return QCoro::waitFor(ModelDownloader::fetch(entry, source, cb));
    }

    QString finalPath() const { return source.downloadPath(entry); }
    QString partPath() const { return finalPath() + QStringLiteral(".part"); }
};

} // namespace

TEST_F(ModelDownloaderTest, FetchesChecksAndInstalls)
{
    entry.sha256 = QCryptographicHash::hash(model, QCryptographicHash::Sha256).toHex();
    QList<double> progress;
    const auto result = fetch(&progress);
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    EXPECT_EQ(result.path, finalPath());
    EXPECT_EQ(readAll(finalPath()), model);
    EXPECT_FALSE(QFileInfo::exists(partPath()));
    EXPECT_TRUE(STT::installed(QStringLiteral("small.en"), source));
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_DOUBLE_EQ(progress.last(), 1.0);
    for (int i = 0; i + 1 < progress.size(); ++i) {
        EXPECT_LT(progress[i], 1.0);
        EXPECT_LE(progress[i], progress[i + 1]);
    }

    // Installed: no second request.
    const int requests = server.requestCount();
    EXPECT_TRUE(fetch().ok());
    EXPECT_EQ(server.requestCount(), requests);
}

TEST_F(ModelDownloaderTest, ResumesAPartialFileWithARangeRequest)
{
    QDir().mkpath(source.downloadDir);
    const qint64 half = model.size() / 2;
    ASSERT_TRUE(writeAll(partPath(), model.left(half)));
    const auto result = fetch();
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    EXPECT_EQ(server.ranges().value(0), "bytes=" + QByteArray::number(half) + '-');
    EXPECT_EQ(readAll(finalPath()), model);
}

TEST_F(ModelDownloaderTest, ServerIgnoringTheRangeStartsOver)
{
    QDir().mkpath(source.downloadDir);
    ASSERT_TRUE(writeAll(partPath(), QByteArray(100, 'x')));
    server.setMode(LocalModelServer::Mode::IgnoreRange);
    ASSERT_TRUE(fetch().ok());
    EXPECT_EQ(readAll(finalPath()), model);
}

TEST_F(ModelDownloaderTest, TruncatedDownloadIsNotInstalledAndResumesLater)
{
    server.setMode(LocalModelServer::Mode::Truncate);
    const auto first = fetch();
    EXPECT_FALSE(first.ok());
    EXPECT_FALSE(STT::installed(QStringLiteral("small.en"), source));
    EXPECT_FALSE(QFileInfo::exists(finalPath()));
    const qint64 kept = QFileInfo(partPath()).size();
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, model.size());

    server.setMode(LocalModelServer::Mode::Normal);
    const auto second = fetch();
    ASSERT_TRUE(second.ok()) << second.error.toStdString();
    EXPECT_EQ(server.ranges().last(), "bytes=" + QByteArray::number(kept) + '-');
    EXPECT_EQ(readAll(finalPath()), model);
    EXPECT_TRUE(STT::installed(QStringLiteral("small.en"), source));
}

// Each failure leaves nothing installed and says what kind of trouble it
// was, which the screens name as the cause.
TEST_F(ModelDownloaderTest, FailuresLeaveNothingInstalled)
{
    struct Case {
        const char* what;
        std::function<void(ModelDownloaderTest&)> arrange;
        const char* error;
        bool partKept;
        ModelProblem problem;
    };
    const Case cases[] = {
        { "wrong checksum", [](ModelDownloaderTest& f) { f.entry.sha256 = QByteArray(64, 'a'); }, "checksum mismatch",
          false, ModelProblem::badDownload },
        { "wrong SHA-1", [](ModelDownloaderTest& f) { f.entry.sha1 = QByteArray(40, 'a'); }, "checksum mismatch", false,
          ModelProblem::badDownload },
        { "server error", [](ModelDownloaderTest& f) { f.server.setMode(LocalModelServer::Mode::ServerError); },
          "HTTP 500", false, ModelProblem::server },
        { "not a model file",
          [](ModelDownloaderTest& f) {
              f.server.serve(QStringLiteral("/hub/models/ggml-small.en.bin"), QByteArray(4096, 'z'));
              f.entry.sizeBytes = 4096;
          },
          "not a model file", false, ModelProblem::badDownload },
        { "longer than pinned", [](ModelDownloaderTest& f) { f.entry.sizeBytes = f.model.size() - 10; },
          "size mismatch", false, ModelProblem::badDownload },
        { "broken off", [](ModelDownloaderTest& f) { f.server.setMode(LocalModelServer::Mode::Truncate); },
          "", true, ModelProblem::connection },
        { "nobody listening", [](ModelDownloaderTest& f) { f.source.hub = QUrl(QStringLiteral("http://127.0.0.1:1/hub")); },
          "Connection refused", false, ModelProblem::connection },
    };
    const QUrl hub = source.hub;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(source.downloadDir).removeRecursively();
        entry.sizeBytes = model.size();
        entry.sha256.clear();
        entry.sha1.clear();
        source.hub = hub;
        server.serve(QStringLiteral("/hub/models/ggml-small.en.bin"), model);
        server.setMode(LocalModelServer::Mode::Normal);
        c.arrange(*this);
        const auto result = fetch();
        EXPECT_FALSE(result.ok());
        EXPECT_TRUE(result.error.startsWith(QLatin1String(c.error))) << result.error.toStdString();
        EXPECT_EQ(result.problem, c.problem);
        EXPECT_FALSE(QFileInfo::exists(finalPath()));
        EXPECT_EQ(QFileInfo::exists(partPath()), c.partKept);
        EXPECT_FALSE(STT::installed(QStringLiteral("small.en"), source));
    }
}

// A damaged copy on disk that no download can replace: the damage is the
// cause, not the connection that failed too, and the copy is kept.
TEST_F(ModelDownloaderTest, DamagedCopyIsTheCause)
{
    ASSERT_TRUE(QDir().mkpath(source.downloadDir));
    ASSERT_TRUE(writeAll(finalPath(), model.left(model.size() / 2)));
    source.hub = QUrl(QStringLiteral("http://127.0.0.1:1/hub"));
    const auto result = fetch();
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.problem, ModelProblem::damagedFile);
    EXPECT_TRUE(QFileInfo::exists(finalPath()));
}

// A pinned file already on disk is hashed before its first use: one that no
// longer matches (same size, changed bytes) is fetched again, one that
// matches is used without hashing it on every start.
TEST_F(ModelDownloaderTest, PinnedFileOnDiskIsCheckedOnceBeforeUse)
{
    entry.sha1 = QCryptographicHash::hash(model, QCryptographicHash::Sha1).toHex();
    ASSERT_TRUE(fetch().ok());
    EXPECT_EQ(server.requestCount(), 1);

    // Flip a byte deep in the weights: the header still reads as a model.
    QByteArray damaged = model;
    damaged[damaged.size() - 5] = char(damaged[damaged.size() - 5] ^ 0x55);
    ASSERT_TRUE(writeAll(finalPath(), damaged));
    const auto refetched = fetch();
    ASSERT_TRUE(refetched.ok()) << refetched.error.toStdString();
    EXPECT_EQ(server.requestCount(), 2);
    EXPECT_EQ(readAll(finalPath()), model);

    // Checked and unchanged: used as it is.
    EXPECT_TRUE(fetch().ok());
    EXPECT_EQ(server.requestCount(), 2);

    // A sound file that differs from the sums (put there by hand) while no
    // download can be had: used as found rather than leaving no model.
    ASSERT_TRUE(writeAll(finalPath(), damaged));
    server.setMode(LocalModelServer::Mode::ServerError);
    QList<double> progress;
    const auto offline = fetch(&progress);
    ASSERT_TRUE(offline.ok()) << offline.error.toStdString();
    EXPECT_EQ(readAll(finalPath()), damaged);
    EXPECT_EQ(progress.value(0, -1), 0.0); // a download was under way meanwhile
    server.setMode(LocalModelServer::Mode::Normal);
    EXPECT_TRUE(fetch().ok()); // and replaced once one can
    EXPECT_EQ(readAll(finalPath()), model);
}

TEST_F(ModelDownloaderTest, OverlappingFetchesShareOneDownload)
{
    auto a = ModelDownloader::fetch(entry, source);
    auto b = ModelDownloader::fetch(entry, source);
    EXPECT_TRUE(QCoro::waitFor(a).ok());
    EXPECT_TRUE(QCoro::waitFor(b).ok());
    EXPECT_EQ(server.requestCount(), 1);
}

TEST(STT, InstalledOnlyForCatalogueModelsOnDisk)
{
    QTemporaryDir dir;
    ModelSource source = ModelSource::standard();
    source.builtInDir = dir.filePath(QStringLiteral("builtin"));
    source.downloadDir = dir.filePath(QStringLiteral("models"));
    QDir().mkpath(source.builtInDir);
    QDir().mkpath(source.downloadDir);

    EXPECT_FALSE(STT::installed(QStringLiteral("base.en"), source));
    EXPECT_FALSE(STT::bundled(source));
    ASSERT_TRUE(writeAll(source.builtInDir + QStringLiteral("/ggml-base.en.bin"), "x"));
    EXPECT_TRUE(STT::installed(QStringLiteral("base.en"), source));
    EXPECT_TRUE(STT::bundled(source));

    EXPECT_FALSE(STT::installed(QStringLiteral("parakeet-v2"), source));
    const QString parakeet = source.downloadPath(*source.find(QStringLiteral("parakeet-v2")));
    ASSERT_TRUE(writeAll(parakeet + QStringLiteral(".part"), "x"));
    EXPECT_FALSE(STT::installed(QStringLiteral("parakeet-v2"), source));
    ASSERT_TRUE(writeAll(parakeet, "x"));
    EXPECT_TRUE(STT::installed(QStringLiteral("parakeet-v2"), source));

    // Names outside the catalogue never reach the file system.
    ASSERT_TRUE(writeAll(source.downloadDir + QStringLiteral("/evil"), "x"));
    for (const char* name : { "evil", "../models/evil", "", "tiny.en" })
        EXPECT_FALSE(STT::installed(QString::fromLatin1(name), source)) << name;
}

TEST(ModelCatalog, OffersTheSettingsModelsWithHubFiles)
{
    const ModelSource source = ModelSource::standard();
    for (const char* name : { "base.en", "small.en", "distil-whisper_distil-large-v3_turbo", "large-v3", "parakeet-v2" }) {
        SCOPED_TRACE(name);
        const auto* e = source.find(QString::fromLatin1(name));
        ASSERT_NE(e, nullptr);
        EXPECT_TRUE(e->fileName.startsWith(QLatin1String("ggml-")));
        EXPECT_TRUE(source.url(*e).toString().startsWith(QLatin1String("https://huggingface.co/")));
        EXPECT_TRUE(source.url(*e).toString().endsWith(e->fileName));
        EXPECT_GT(e->approxBytes, 0);
    }
    EXPECT_EQ(source.entries.size(), 5);

    // The upstream Whisper files carry their published SHA-1 sums.
    for (const char* name : { "base.en", "small.en", "large-v3" })
        EXPECT_EQ(source.find(QString::fromLatin1(name))->sha1.size(), 40) << name;
}
