// Model downloads from a local base address.
#include "platform/ModelDownload.h"
#include "platform/OnDeviceLanguageModel.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <QElapsedTimer>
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
        std::optional<std::pair<bool, QString>> finished;
        QObject::connect(&download, &ModelDownload::finished,
                         [&](bool ok, const QString& error) { finished.emplace(ok, error); });
        download.start();
        ASSERT_TRUE(waitUntil([&] { return finished.has_value(); })) << c.file;
        EXPECT_EQ(finished->first, c.ok) << c.file << ": " << finished->second.toStdString();
        EXPECT_EQ(QFile::exists(destination), c.ok) << c.file;
        EXPECT_FALSE(QFile::exists(destination + QStringLiteral(".part"))) << c.file;
        if (c.ok) {
            QFile file(destination);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), model);
        }
    }
}

TEST(OnDeviceLanguageModel, IsUnavailableUntilTheFirstNeedDownloadsIt)
{
    const QString tiny = QStringLiteral(VOCELLE_TEST_MODELS_DIR "/llama-tiny.gguf");
    if (!QFile::exists(tiny))
        GTEST_SKIP() << "no tiny test model";
    QTemporaryDir folder;
    OnDeviceLanguageModel::Settings settings;
    settings.model.fileName = QStringLiteral("tiny.gguf");
    settings.model.path = QStringLiteral("llama-tiny.gguf");
    settings.baseUrl = QUrl::fromLocalFile(QStringLiteral(VOCELLE_TEST_MODELS_DIR "/")).toString();
    settings.folder = folder.path();
    settings.threads = 2;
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
