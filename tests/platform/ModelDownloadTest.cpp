// Model downloads from a local base address.
#include "platform/ModelDownload.h"
#include "platform/OnDeviceLanguageModel.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
        QSignalSpy finished(&download, &ModelDownload::finished);
        download.start();
        ASSERT_TRUE(finished.wait(5000)) << c.file;
        EXPECT_EQ(finished.first().at(0).toBool(), c.ok) << c.file << ": " << finished.first().at(1).toString().toStdString();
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
    QSignalSpy changed(&model, &OnDeviceLanguageModel::availabilityChanged);

    const auto first = model.availability();
    EXPECT_FALSE(first.available);
    EXPECT_EQ(first.reason, QStringLiteral("the on-device model is not downloaded yet"));
    const auto refused = model.makeSession(QStringLiteral("Be brief."))->respond(QStringLiteral("hi"), {}).result();
    EXPECT_EQ(refused.kind, LanguageModelSession::Response::Kind::Failed);

    while (changed.size() < 2)
        ASSERT_TRUE(changed.wait(10000));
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
    QSignalSpy changed(&model, &OnDeviceLanguageModel::availabilityChanged);
    model.availability();
    while (changed.size() < 2)
        ASSERT_TRUE(changed.wait(5000));
    const auto availability = model.availability();
    EXPECT_FALSE(availability.available);
    EXPECT_TRUE(availability.reason.startsWith(QStringLiteral("the on-device model could not be downloaded: ")))
        << availability.reason.toStdString();
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
}
