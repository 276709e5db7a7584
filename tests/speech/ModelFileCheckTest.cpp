#include "speech/ModelFileCheck.h"

#include "DamagedModels.h"
#include "SpeechTestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using SpeechTest::readAll;
using SpeechTest::testModel;
using SpeechTest::writeAll;

// The generated models pass; every kind of damage is named before an engine
// could trip over it.
TEST(ModelFileCheck, RefusesDamagedSpeechModels)
{
    struct Format {
        const char* file;
        QString (*problem)(const QString&);
        QList<DamagedModels::Damage> damages;
        QByteArray tensor;
    };
    const QList<Format> formats {
        {"whisper-tiny.bin", ModelFileCheck::whisperProblem, DamagedModels::whisperDamages(), "encoder.conv1.weight"},
        {"parakeet-tiny.bin", ModelFileCheck::parakeetProblem, DamagedModels::parakeetDamages(),
            "encoder.pre_encode.conv.0.weight"},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Format& f : formats) {
        SCOPED_TRACE(f.file);
        const QByteArray model = readAll(testModel(f.file));
        ASSERT_FALSE(model.isEmpty()) << "tiny test model missing";
        ASSERT_GT(DamagedModels::tensorTypeOffset(model, f.tensor), 0);
        EXPECT_EQ(f.problem(testModel(f.file)), QString());
        EXPECT_FALSE(f.problem(dir.filePath("missing")).isEmpty());
        for (const DamagedModels::Damage& damage : f.damages) {
            SCOPED_TRACE(damage.what);
            const QString path = dir.filePath(QStringLiteral("damaged.bin"));
            ASSERT_TRUE(writeAll(path, damage.apply(model)));
            EXPECT_FALSE(f.problem(path).isEmpty());
        }
    }
    // Each format's check refuses the other's files.
    EXPECT_FALSE(ModelFileCheck::whisperProblem(testModel("parakeet-tiny.bin")).isEmpty());
    EXPECT_FALSE(ModelFileCheck::parakeetProblem(testModel("whisper-tiny.bin")).isEmpty());
}
