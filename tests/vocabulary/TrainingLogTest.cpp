#include "vocabulary/TrainingLog.h"

#include "storage/Config.h"
#include "storage/DataFolder.h"
#include "vocabulary/PersonalVocabulary.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class TrainingLogFile : public ::testing::Test {
protected:
    void SetUp() override { QDir(DataFolder::path()).removeRecursively(); }

    static QByteArray readLog()
    {
        QFile f(TrainingLog::logPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void appendRaw(const QByteArray& bytes)
    {
        ASSERT_TRUE(DataFolder::ensure());
        QFile f(TrainingLog::logPath());
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(bytes);
    }
    static void correction(double at, const char* from, const char* to)
    {
        TrainingLog::writeCorrection({}, at, QStringLiteral("raw text"), QString::fromUtf8(from), QString::fromUtf8(to), true);
    }
};

} // namespace

TEST_F(TrainingLogFile, RecordsAreSortedOneLineAppends)
{
    TrainingLog::write({{"raw", "a\nb"}, {"final", "x/y"}, {"at", 1.5}, {"id", "A"}});
    EXPECT_EQ(readLog(), QByteArray(R"({"at":1.5,"final":"x\/y","id":"A","raw":"a\nb"})" "\n"));
    EXPECT_EQ(QFileInfo(DataFolder::path()).permissions() & 0077, 0);

    TrainingLog::write({{"final", "second"}});
    EXPECT_EQ(readLog().count('\n'), 2);
    EXPECT_EQ(TrainingLog::sampleCount(), 2);
}

TEST_F(TrainingLogFile, ReadersSkipDamagedLinesAndKeepKinds)
{
    TrainingLog::write({{"id", "d1"}, {"at", 10.0}, {"model", "base"}, {"cleanupMode", "raw"}, {"final", "x"},
                        {"transcribeMs", 120}, {"cleanupMs", "bad"}, {"guarded", true}});
    appendRaw("{not json\n[1,2]\n\n");
    correction(20, "teh", "the");
    TrainingLog::write({{"event", "other"}, {"final", "y"}});
    TrainingLog::write({{"id", "d2"}, {"raw", "no final"}});

    const auto dictations = TrainingLog::dictationRecords();
    ASSERT_EQ(dictations.size(), 1);
    EXPECT_EQ(dictations[0].model, QStringLiteral("base"));
    EXPECT_EQ(dictations[0].transcribeMs, 120);
    EXPECT_EQ(dictations[0].cleanupMs, 0);
    EXPECT_TRUE(dictations[0].guarded);

    const auto corrections = TrainingLog::corrections();
    ASSERT_EQ(corrections.size(), 1);
    EXPECT_EQ(corrections[0].from, QStringLiteral("teh"));
    EXPECT_EQ(corrections[0].id(), QStringLiteral("20.0-the"));
    EXPECT_EQ(TrainingLog::sampleCount(), 6);

    appendRaw("\xff\xfe\n");
    EXPECT_EQ(TrainingLog::sampleCount(), 0);
    EXPECT_TRUE(TrainingLog::corrections().isEmpty());
}

TEST_F(TrainingLogFile, CorrectionsNewestFirstAndGrouped)
{
    correction(1, "teh", "the");
    correction(3, "recieve", "receive");
    correction(2, "Teh", "the");
    correction(3, "x", "");
    const auto all = TrainingLog::corrections();
    ASSERT_EQ(all.size(), 4);
    EXPECT_EQ(all[0].from, QStringLiteral("recieve")); // equal times keep file order
    EXPECT_EQ(all[1].from, QStringLiteral("x"));
    EXPECT_EQ(all[2].from, QStringLiteral("Teh"));

    const auto top = TrainingLog::topCorrections(3);
    ASSERT_EQ(top.size(), 2);
    EXPECT_EQ(top[0].from, QStringLiteral("Teh"));
    EXPECT_EQ(top[0].to, QStringLiteral("the"));
    EXPECT_EQ(top[0].count, 2);
    EXPECT_EQ(top[1].from, QStringLiteral("recieve"));
    EXPECT_EQ(top[1].count, 1);
    EXPECT_EQ(TrainingLog::topCorrections(1).size(), 1);

    // Without the training log on, the wording stays but the text does not.
    TrainingLog::writeCorrection(QStringLiteral("H1"), 4, QStringLiteral("secret text"), QStringLiteral("a"),
                                 QStringLiteral("b"), false);
    EXPECT_FALSE(readLog().contains("secret"));
    EXPECT_EQ(TrainingLog::corrections().first().to, QStringLiteral("b"));
}

TEST_F(TrainingLogFile, KeptRecordings)
{
    QTemporaryDir dir;
    auto recording = [&](const char* name) {
        const QString path = dir.filePath(QString::fromUtf8(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("12345");
        return path;
    };
    const QString plain = recording("take");
    EXPECT_EQ(TrainingLog::retainAudio(plain, QStringLiteral("ID1"), true), QStringLiteral("audio/ID1.caf"));
    EXPECT_TRUE(QFile::exists(DataFolder::file(QStringLiteral("audio/ID1.caf"))));
    EXPECT_EQ(TrainingLog::retainAudio(recording("b.wav"), QStringLiteral("ID2"), true), QStringLiteral("audio/ID2.wav"));
    EXPECT_EQ(TrainingLog::audioBytes(), 10);

    const QString dropped = recording("c.caf");
    EXPECT_FALSE(TrainingLog::retainAudio(dropped, QStringLiteral("ID3"), false));
    EXPECT_FALSE(QFile::exists(dropped));
    const QString escaping = recording("d.caf");
    EXPECT_FALSE(TrainingLog::retainAudio(escaping, QStringLiteral("../x"), true));
    EXPECT_FALSE(QFile::exists(escaping));

    TrainingLog::write({{"final", "x"}});
    TrainingLog::clear();
    EXPECT_FALSE(QFile::exists(TrainingLog::logPath()));
    EXPECT_EQ(TrainingLog::audioBytes(), 0);
    TrainingLog::clear(); // nothing there: nothing happens
}

TEST_F(TrainingLogFile, SessionCorrectionsKeepTheirTextOnlyWithTheLogOn)
{
    const QJsonObject record {{"event", "correction"}, {"raw", "the whole inserted text"}, {"from", "a"}, {"to", "b"}};
    PersonalVocabulary vocabulary;
    Config::set(QStringLiteral("logTraining"), false);
    vocabulary.writeTrainingLog(record);
    Config::set(QStringLiteral("logTraining"), true);
    vocabulary.writeTrainingLog(record);
    const auto corrections = TrainingLog::corrections();
    ASSERT_EQ(corrections.size(), 2);
    EXPECT_EQ(corrections[0].raw, QString());
    EXPECT_EQ(corrections[0].to, QStringLiteral("b"));
    EXPECT_EQ(corrections[1].raw, QStringLiteral("the whole inserted text"));
}
