#include "speech/Transcriber.h"

#include "platform/WorkerThreads.h"
#include "storage/DataFolder.h"

#include "DamagedModels.h"
#include "LocalModelServer.h"
#include "SpeechTestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sndfile.h>

using SpeechTest::readAll;
using SpeechTest::speechLike;
using SpeechTest::testModel;
using SpeechTest::writeAll;

namespace {

QString logText()
{
    return QString::fromUtf8(readAll(DataFolder::file(QStringLiteral("whisper.log"))));
}

void clearLog()
{
    QFile::remove(DataFolder::file(QStringLiteral("whisper.log")));
}

bool writeWav(const QString& path, const std::vector<float>& mono, int rate, int channels)
{
    SF_INFO info {};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!f)
        return false;
    std::vector<float> frames;
    for (float s : mono)
        for (int c = 0; c < channels; ++c)
            frames.push_back(s);
    const sf_count_t n = sf_writef_float(f, frames.data(), sf_count_t(mono.size()));
    sf_close(f);
    return n == sf_count_t(mono.size());
}

// A model source with the tiny Whisper model as the built-in "base.en" or on
// a local hub, and empty download folder.
struct TranscriberTest : ::testing::Test {
    QTemporaryDir dir;
    LocalModelServer server;
    QByteArray model = readAll(testModel("whisper-tiny.bin"));
    ModelSource source = ModelSource::standard();

    void SetUp() override
    {
        ASSERT_FALSE(model.isEmpty()) << "tiny test model missing";
        source.hub = server.base();
        source.builtInDir = dir.filePath(QStringLiteral("builtin"));
        source.downloadDir = dir.filePath(QStringLiteral("models"));
        QDir().mkpath(source.builtInDir);
        for (auto& e : source.entries) {
            e.sizeBytes = 0;
            e.sha1.clear(); // the tiny model stands in for the pinned upstream files
            server.serve(QStringLiteral("/hub/") + e.hubPath, model);
        }
        clearLog();
    }

    void installBuiltIn(const QByteArray& bytes)
    {
        ASSERT_TRUE(writeAll(source.builtInDir + QStringLiteral("/ggml-base.en.bin"), bytes));
    }

    // Random weights: greedy decoding only, one compute thread (the machine
    // may be busy; spinning ggml threads then crawl).
    std::shared_ptr<Transcriber> engine(const char* name = "base.en")
    {
        auto e = std::make_shared<Transcriber>(QString::fromLatin1(name), source);
        e->setTemperatureFallback(false);
        e->setThreads(1);
        return e;
    }

    QString firstText(const std::vector<float>& audio, bool aggressive)
    {
        return QCoro::waitFor(engine()->transcribe(audio, aggressive, QString()));
    }
};

} // namespace

TEST(Transcriber, StripNonSpeech)
{
    struct Case {
        const char* in;
        bool aggressive;
        const char* out;
    };
    const Case cases[] = {
        { "[BLANK_AUDIO]", false, "" },
        { "Hello [MUSIC] world", false, "Hello world" },
        { "(wind blowing) yes", false, "yes" },
        { "(one two three four five) x", false, "(one two three four five) x" },
        { "(Applause)", false, "(Applause)" },
        { "\u266A la la \u266B", false, "la la" },
        { "\U0001F3B6 hi \U0001F3B5", false, "hi" },
        { "[Music] ok", false, "[Music] ok" },
        { "  a \n\t b  ", false, "a b" },
        { "Thank you.", true, "" },
        { "  you  ", true, "" },
        { "Thanks for watching!", true, "" },
        { "I'm sorry", true, "" },
        { "[BLANK_AUDIO] Bye.", true, "" },
        { ".", true, "" },
        { "thank you very much", true, "thank you very much" },
        { "I\u2019m sorry", true, "I\u2019m sorry" },
        { "Thank you.", false, "Thank you." },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Transcriber::stripNonSpeech(QString::fromUtf8(c.in), c.aggressive), QString::fromUtf8(c.out))
            << c.in << " aggressive=" << c.aggressive;
}

TEST(Transcriber, PromptTextAndTokenFilter)
{
    EXPECT_EQ(Transcriber::promptText(QStringLiteral("  \n ")), QString());
    EXPECT_EQ(Transcriber::promptText(QString()), QString());
    EXPECT_EQ(Transcriber::promptText(QStringLiteral("\n Vocelle, Kubernetes \n")),
              QStringLiteral(" Vocelle, Kubernetes"));

    struct Case {
        std::vector<int> ids;
        int firstSpecial;
        std::vector<int> kept;
    };
    const Case cases[] = {
        { { 10, 50256, 20, 50300, 30 }, 50256, { 10, 20, 30 } },
        { { 50257, 50360 }, 50256, {} },
        { {}, 50256, {} },
        { { 0, 50255 }, 50256, { 0, 50255 } },
        { { -1, 5 }, 100, { 5 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Transcriber::ordinaryTokens(c.ids, c.firstSpecial), c.kept);
}

TEST(Transcriber, LogAppendsTimestampedLinesAndCreatesTheFolder)
{
    QDir(DataFolder::path()).removeRecursively();
    Transcriber::log(QStringLiteral("first"));
    Transcriber::log(QStringLiteral("second é"));
    const QStringList lines = logText().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[2], QString());
    static const QRegularExpression line(QStringLiteral(R"(^\[\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ\] (.*)$)"));
    EXPECT_EQ(line.match(lines[0]).captured(1), QStringLiteral("first"));
    EXPECT_EQ(line.match(lines[1]).captured(1), QStringLiteral("second é"));
}

TEST_F(TranscriberTest, LoadsTheBuiltInModelWithoutNetwork)
{
    installBuiltIn(model);
    auto e = engine();
    EXPECT_TRUE(QCoro::waitFor(e->load()));
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_TRUE(logText().contains(QStringLiteral("] loaded BUNDLED model base.en\n")));
    EXPECT_TRUE(QCoro::waitFor(e->load())); // loaded once, stays loaded
    EXPECT_EQ(logText().count(QStringLiteral("loaded")), 1);
}

TEST_F(TranscriberTest, DownloadsWhenTheBuiltInModelIsMissingOrBroken)
{
    for (bool broken : { false, true }) {
        SCOPED_TRACE(broken ? "broken built-in" : "no built-in");
        clearLog();
        QDir(source.downloadDir).removeRecursively();
        if (broken)
            installBuiltIn(model.left(model.size() / 2));
        auto e = engine();
        QList<double> progress;
        EXPECT_TRUE(QCoro::waitFor(e->load([&](double f) { progress.append(f); })));
        EXPECT_FALSE(progress.isEmpty());
        const QString log = logText();
        EXPECT_EQ(log.contains(QStringLiteral("] bundled load FAILED for base.en\n")), broken);
        EXPECT_TRUE(log.contains(QStringLiteral("] loaded via DOWNLOAD base.en\n")));
    }
}

// A failed load is tried again by the next load; a transcription soon after
// the failure (a preview every second while the user speaks) does not try
// the network again and again.
TEST_F(TranscriberTest, FailedLoadIsRetriedByTheNextLoadNotByEveryTranscription)
{
    server.setMode(LocalModelServer::Mode::ServerError);
    auto e = engine("small.en");
    EXPECT_FALSE(QCoro::waitFor(e->load()));
    const int requests = server.requestCount();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(QCoro::waitFor(e->transcribe(speechLike(1.0), false, QString())), QString());
        EXPECT_EQ(QCoro::waitFor(e->transcribe(speechLike(1.0), true, QString())), QString());
    }
    EXPECT_EQ(server.requestCount(), requests);
    EXPECT_EQ(logText().count(QStringLiteral("] download FAILED small.en: HTTP 500\n")), 1);

    server.setMode(LocalModelServer::Mode::Normal);
    EXPECT_TRUE(QCoro::waitFor(e->load()));
    EXPECT_TRUE(logText().contains(QStringLiteral("] loaded via DOWNLOAD small.en\n")));
}

TEST_F(TranscriberTest, DownloadedFileThatDoesNotLoadIsReported)
{
    server.serve(QStringLiteral("/hub/") + source.find(QStringLiteral("large-v3"))->hubPath,
                 model.left(model.size() / 2));
    auto e = engine("large-v3");
    EXPECT_FALSE(QCoro::waitFor(e->load()));
    // Checked before it is installed: it never reaches the engine.
    EXPECT_TRUE(logText().contains(QStringLiteral("] download FAILED large-v3: ")));
    EXPECT_FALSE(QFile::exists(source.downloadPath(*source.find(QStringLiteral("large-v3")))));
}

// A damaged file where the catalogue expects the model never reaches the
// engine (which would crash on it): it fails to load while it cannot be
// fetched, and is fetched again once it can.
TEST_F(TranscriberTest, DamagedModelOnDiskIsFetchedAgainNotLoaded)
{
    const QString installed = source.downloadDir + QStringLiteral("/ggml-small.en.bin");
    for (const DamagedModels::Damage& damage : DamagedModels::whisperDamages()) {
        SCOPED_TRACE(damage.what);
        clearLog();
        QDir().mkpath(source.downloadDir);
        ASSERT_TRUE(writeAll(installed, damage.apply(model)));
        server.setMode(LocalModelServer::Mode::ServerError);
        auto e = engine("small.en");
        EXPECT_FALSE(QCoro::waitFor(e->load()));
        EXPECT_TRUE(logText().contains(QStringLiteral("damaged model file, downloading it again: ")));
        server.setMode(LocalModelServer::Mode::Normal);
        EXPECT_TRUE(QCoro::waitFor(e->load()));
        EXPECT_EQ(readAll(installed), model);
    }
    // A damaged built-in model is passed over the same way.
    clearLog();
    installBuiltIn(DamagedModels::whisperDamages().at(1).apply(model));
    EXPECT_TRUE(QCoro::waitFor(engine()->load()));
    EXPECT_TRUE(logText().contains(QStringLiteral("] bundled load FAILED for base.en\n")));
}

TEST_F(TranscriberTest, UnknownModelNamesAreRefused)
{
    for (const char* name : { "tiny.en", "../../etc/passwd", "" }) {
        auto e = engine(name);
        EXPECT_FALSE(QCoro::waitFor(e->load())) << name;
    }
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_FALSE(QDir(source.downloadDir).exists());
}

TEST_F(TranscriberTest, TranscribesSamplesAndRecordingFiles)
{
    installBuiltIn(model);
    const std::vector<float> audio = speechLike(2.0);
    const QString fromSamples = firstText(audio, false);
    // Random weights say nothing sensible; the text only has to be clean.
    EXPECT_FALSE(fromSamples.isEmpty());
    EXPECT_EQ(fromSamples, Transcriber::stripNonSpeech(fromSamples, false));

    const QString mono = dir.filePath(QStringLiteral("take.wav"));
    ASSERT_TRUE(writeWav(mono, audio, 16000, 1));
    auto e = engine();
    EXPECT_EQ(QCoro::waitFor(e->transcribe(mono, QString())), fromSamples);

    const QString stereo = dir.filePath(QStringLiteral("take-44k.wav"));
    ASSERT_TRUE(writeWav(stereo, speechLike(2.0, 44100), 44100, 2));
    const QString resampled = QCoro::waitFor(e->transcribe(stereo, QString()));
    EXPECT_EQ(resampled, Transcriber::stripNonSpeech(resampled, false));

    EXPECT_EQ(QCoro::waitFor(e->transcribe(dir.filePath(QStringLiteral("missing.wav")), QString())), QString());
    EXPECT_EQ(QCoro::waitFor(e->transcribe(std::vector<float>(), false, QString())), QString());

    // A vocabulary prompt reaches the decoder (and is never the transcript).
    const QString biased = QCoro::waitFor(e->transcribe(audio, false, QStringLiteral("Vocelle Kubernetes")));
    EXPECT_FALSE(biased.contains(QStringLiteral("Vocelle Kubernetes")));
}

// When the process ends, a take is transcribed on the calling thread, once
// the engine's own thread is stopped and only then, and never past its
// deadline.
TEST_F(TranscriberTest, AtTheEndATakeIsTranscribedOnTheCallingThread)
{
    installBuiltIn(model);
    auto e = engine();
    const std::vector<float> audio = speechLike(2.0);
    const QString heard = QCoro::waitFor(e->transcribe(audio, false, QString()));
    ASSERT_FALSE(heard.isEmpty());
    const auto later = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    EXPECT_FALSE(e->transcribeNow(audio, QString(), later)) << "its thread still runs";
    WorkerThreads::stopAll();
    EXPECT_EQ(e->transcribeNow(audio, QString(), later), heard);
    EXPECT_FALSE(e->transcribeNow(audio, QString(), std::chrono::steady_clock::now()));
}

TEST_F(TranscriberTest, FinalTranscriptionCutsShortAPendingPreview)
{
    installBuiltIn(model);
    auto e = engine();
    const std::vector<float> audio = speechLike(2.0);
    // The preview is submitted while the model still loads; the final call
    // that follows supersedes it.
    auto preview = e->transcribe(audio, true, QString());
    auto final = e->transcribe(audio, false, QString());
    EXPECT_EQ(QCoro::waitFor(preview), QString());
    const QString finalText = QCoro::waitFor(final);
    EXPECT_FALSE(finalText.isEmpty());
    EXPECT_EQ(finalText, firstText(audio, false)); // the preview never reached the decoder
    // A preview with no final after it runs to the end.
    EXPECT_EQ(firstText(audio, true), Transcriber::stripNonSpeech(finalText, true));
}

// Whisper makes up a first word on noise or silence. Without a vocabulary
// prompt a first token less likely than the gate's threshold is refused,
// and the window gives no text; with a prompt there is no gate. The unsure
// model starts its sentence with any of eight words, each about as likely
// (a log-probability near -2.1), then says the rest of it.
TEST_F(TranscriberTest, FirstTokenGateRefusesAnUnsureStartWithoutAPrompt)
{
    installBuiltIn(readAll(testModel("whisper-tiny-unsure.bin")));
    struct Case {
        double seconds; // over 30 s: a refused window that is not the last
        bool fallback;
    };
    for (const Case c : { Case { 2.0, false }, Case { 2.0, true }, Case { 45.0, false } }) {
        SCOPED_TRACE(std::to_string(c.seconds) + " s, fallback " + std::to_string(c.fallback));
        const std::vector<float> audio = speechLike(c.seconds);
        auto e = engine();
        e->setTemperatureFallback(c.fallback);
        for (const char* bias : { "", "  \n " })
            EXPECT_EQ(QCoro::waitFor(e->transcribe(audio, false, QString::fromLatin1(bias))), QString()) << '"' << bias << '"';
        const QString prompted = QCoro::waitFor(e->transcribe(audio, false, QStringLiteral("Kubernetes")));
        EXPECT_TRUE(prompted.endsWith(QStringLiteral(" world, this is a test."))) << prompted.toStdString();
    }

    // A sure first token passes the gate.
    installBuiltIn(model);
    EXPECT_EQ(firstText(speechLike(2.0), false), QStringLiteral("Hello world, this is a test."));
}

// The rest of a take after fixed text most often begins in the middle of a
// word, where Whisper is unsure of its first token: when it begins in speech
// its first window passes the gate, in the final text and in the preview;
// after a pause it is gated like any audio.
TEST_F(TranscriberTest, TheRestOfATakeBeginningInSpeechPassesTheGate)
{
    installBuiltIn(readAll(testModel("whisper-tiny-unsure.bin")));
    auto e = engine();
    const std::vector<float> midWord = speechLike(2.0);
    std::vector<float> afterPause(3200, 0.0f);
    afterPause.insert(afterPause.end(), midWord.begin(), midWord.end());
    const QString rest = QCoro::waitFor(e->transcribeRest(midWord, QString()));
    EXPECT_TRUE(rest.endsWith(QStringLiteral(" world, this is a test."))) << rest.toStdString();
    const std::optional<QString> glimpsed = QCoro::waitFor(e->previewRest(midWord, QString()));
    EXPECT_TRUE(glimpsed && glimpsed->endsWith(QStringLiteral(" world, this is a test.")));
    EXPECT_EQ(QCoro::waitFor(e->transcribe(midWord, false, QString())), QString());
    EXPECT_EQ(QCoro::waitFor(e->transcribeRest(afterPause, QString())), QString());
}
