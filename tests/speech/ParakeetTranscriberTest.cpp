#include "speech/ParakeetTranscriber.h"
#include "speech/STT.h"
#include "speech/Transcriber.h"

#include "storage/DataFolder.h"

#include "DamagedModels.h"
#include "LocalModelServer.h"
#include "SpeechTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <sndfile.h>

using SpeechTest::readAll;
using SpeechTest::speechLike;
using SpeechTest::testModel;

namespace {

struct ParakeetTranscriberTest : ::testing::Test {
    QTemporaryDir dir;
    LocalModelServer server;
    QByteArray model = readAll(testModel("parakeet-tiny.bin"));
    ModelSource source = ModelSource::standard();
    QString hubFile;

    void SetUp() override
    {
        ASSERT_FALSE(model.isEmpty()) << "tiny test model missing";
        source.hub = server.base();
        source.builtInDir = dir.filePath(QStringLiteral("builtin"));
        source.downloadDir = dir.filePath(QStringLiteral("models"));
        const auto* entry = source.find(QStringLiteral("parakeet-v2"));
        ASSERT_NE(entry, nullptr);
        hubFile = QStringLiteral("/hub/") + entry->hubPath;
        server.serve(hubFile, model);
        QFile::remove(DataFolder::file(QStringLiteral("whisper.log")));
    }

    // One compute thread: spinning ggml threads crawl on a busy machine.
    std::shared_ptr<ParakeetTranscriber> engine()
    {
        auto e = std::make_shared<ParakeetTranscriber>(source);
        e->setThreads(1);
        return e;
    }

    QString logText() const { return QString::fromUtf8(readAll(DataFolder::file(QStringLiteral("whisper.log")))); }
};

} // namespace

// The download reports its progress by the length the server announces
// (nothing is pinned for this file); a model already on disk loads silently.
TEST_F(ParakeetTranscriberTest, DownloadReportsProgressThenLoads)
{
    EXPECT_FALSE(STT::installed(QStringLiteral("parakeet-v2"), source));
    auto e = engine();
    QList<double> progress;
    EXPECT_TRUE(QCoro::waitFor(e->load([&](double f) { progress.append(f); })));
    ASSERT_GE(progress.size(), 2);
    EXPECT_EQ(progress.first(), 0.0);
    EXPECT_EQ(progress.last(), 1.0);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_TRUE(STT::installed(QStringLiteral("parakeet-v2"), source));
    EXPECT_TRUE(logText().contains(QStringLiteral("] loaded Parakeet (unified)\n")));

    // Already on disk: a new engine loads without a request, silently.
    const int requests = server.requestCount();
    auto again = engine();
    int calls = 0;
    EXPECT_TRUE(QCoro::waitFor(again->load([&](double) { ++calls; })));
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(server.requestCount(), requests);
}

TEST_F(ParakeetTranscriberTest, LoadFailureIsLoggedAndRetried)
{
    server.setMode(LocalModelServer::Mode::ServerError);
    auto e = engine();
    EXPECT_FALSE(QCoro::waitFor(e->load()));
    EXPECT_EQ(QCoro::waitFor(e->transcribe(speechLike(1.0), false, QString())), QString());
    EXPECT_TRUE(logText().contains(QStringLiteral("] Parakeet load FAILED: HTTP 500\n")));
    server.setMode(LocalModelServer::Mode::Normal);
    EXPECT_TRUE(QCoro::waitFor(e->load()));
}

TEST_F(ParakeetTranscriberTest, DamagedModelOnDiskIsFetchedAgainNotLoaded)
{
    const QString installed = source.downloadDir + QStringLiteral("/") + source.find(QStringLiteral("parakeet-v2"))->fileName;
    for (const DamagedModels::Damage& damage : DamagedModels::parakeetDamages()) {
        SCOPED_TRACE(damage.what);
        QDir().mkpath(source.downloadDir);
        ASSERT_TRUE(SpeechTest::writeAll(installed, damage.apply(model)));
        server.setMode(LocalModelServer::Mode::ServerError);
        auto e = engine();
        EXPECT_FALSE(QCoro::waitFor(e->load()));
        server.setMode(LocalModelServer::Mode::Normal);
        EXPECT_TRUE(QCoro::waitFor(e->load()));
        EXPECT_EQ(readAll(installed), model);
    }
}

TEST_F(ParakeetTranscriberTest, TranscribesSamplesAndFilesIgnoringTheBias)
{
    auto e = engine();
    const std::vector<float> audio = SpeechTest::noise(3.0);
    const QString plain = QCoro::waitFor(e->transcribe(audio, false, QString()));
    EXPECT_FALSE(plain.isEmpty()); // nonsense from random weights, but some
    EXPECT_EQ(plain, Transcriber::stripNonSpeech(plain, false));
    EXPECT_EQ(QCoro::waitFor(e->transcribe(audio, false, QStringLiteral("Vocelle Kubernetes"))), plain);
    EXPECT_EQ(QCoro::waitFor(e->transcribe(audio, true, QString())), Transcriber::stripNonSpeech(plain, true));
    EXPECT_EQ(QCoro::waitFor(e->transcribe(std::vector<float>(), false, QString())), QString());
    // Under two 10-ms hops the features cannot be normalised (no spread to
    // divide by): no words fit there, so nothing comes back rather than
    // whatever a decoder makes of NaN.
    for (const std::size_t n : { 1, 159, 160, 319 }) {
        const std::vector<float> blip(audio.begin(), audio.begin() + std::ptrdiff_t(n));
        EXPECT_EQ(QCoro::waitFor(e->transcribe(blip, false, QString())), QString()) << n << " samples";
    }
    EXPECT_FALSE(QCoro::waitFor(e->transcribe(std::vector<float>(audio.begin(), audio.begin() + 8000), false, QString()))
                     .isNull());

    // A CAF recording file, as the recorder writes it.
    const QString caf = dir.filePath(QStringLiteral("vocelle-take.caf"));
    SF_INFO info {};
    info.samplerate = 16000;
    info.channels = 1;
    info.format = SF_FORMAT_CAF | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open(QFile::encodeName(caf).constData(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr);
    sf_writef_float(f, audio.data(), sf_count_t(audio.size()));
    sf_close(f);
    EXPECT_EQ(QCoro::waitFor(e->transcribe(caf, QStringLiteral("ignored"))), plain);
    EXPECT_EQ(QCoro::waitFor(e->transcribe(dir.filePath(QStringLiteral("nope.caf")), QString())), QString());
}
