#include "llm/LanguageModelFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <random>

namespace {

const QString tinyModel = QStringLiteral(VOCELLE_TEST_MODELS_DIR "/llama-tiny.gguf");

// The bytes of a GGUF key as stored: 64-bit length, then the text.
QByteArray keyBytes(const QByteArray& key)
{
    QByteArray out(8, '\0');
    const uint64_t n = uint64_t(key.size());
    std::memcpy(out.data(), &n, sizeof n);
    return out + key;
}

// Sets a 32-bit integer value stored under `key` (after its 4-byte type).
QByteArray withValue(QByteArray bytes, const QByteArray& key, uint32_t value)
{
    const qsizetype at = bytes.indexOf(keyBytes(key));
    if (at >= 0)
        std::memcpy(bytes.data() + at + 8 + key.size() + 4, &value, sizeof value);
    return bytes;
}

} // namespace

TEST(LanguageModelFile, RefusesDamagedFiles)
{
    QFile file(tinyModel);
    if (!file.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "no tiny test model";
    const QByteArray model = file.readAll();
    ASSERT_GE(model.indexOf(keyBytes("llama.attention.head_count")), 0);
    EXPECT_EQ(LanguageModelFile::problem(tinyModel), QString());

    const QList<std::pair<const char*, std::function<QByteArray()>>> damages {
        {"noise after the magic",
            [&] {
                QByteArray out = model;
                std::mt19937 rng(5);
                for (qsizetype i = 4; i < out.size(); ++i)
                    out[i] = char(rng());
                return out;
            }},
        {"cut off", [&] { return model.left(model.size() - 4096); }},
        {"zero attention heads", [&] { return withValue(model, "llama.attention.head_count", 0); }},
        {"zero layers", [&] { return withValue(model, "llama.block_count", 0); }},
        {"not a model", [] { return QByteArray("GGUF"); }},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const auto& [what, make] : damages) {
        SCOPED_TRACE(what);
        const QString path = dir.filePath("damaged.gguf");
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(make());
        out.close();
        EXPECT_FALSE(LanguageModelFile::problem(path).isEmpty());
    }
}
