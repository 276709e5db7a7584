#pragma once

// Shared by the generated-model tests: test audio, the generator, file hashes.
#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ggml.h"

namespace ModelTestSupport {

inline const std::string kModels = VOCELLE_TEST_MODELS_DIR;

inline int testThreads()
{
    return int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
}

inline void quietLog(ggml_log_level, const char*, void*) {}

// One second of a 440 Hz tone with some noise, at 16 kHz.
inline std::vector<float> toneWithNoise()
{
    std::vector<float> samples(16000);
    std::mt19937 gen(7);
    std::normal_distribution<float> noise(0.0f, 0.02f);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.3f * float(std::sin(2.0 * M_PI * 440.0 * double(i) / 16000.0)) + noise(gen);
    return samples;
}

inline bool isValidUtf8(const std::string& s)
{
    const QByteArray bytes = QByteArray::fromStdString(s);
    return QString::fromUtf8(bytes).toUtf8() == bytes;
}

inline QByteArray fileHash(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result();
}

// Runs the generator for one model; the tiny llama model doubles as the
// vocabulary source, since it carries every tokenizer key.
inline bool generateModel(const QString& outDir, const QString& only, int runNumber)
{
    QProcess process;
    process.start(MAKE_TEST_MODELS_PATH,
                  {"--out", outDir, "--vocab", QString::fromStdString(kModels + "/llama-tiny.gguf"),
                   "--run", QString::number(runNumber), "--only", only});
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

// Same run number, same bytes; another run number, other weights.
inline void expectDeterministic(const QString& only, const QString& fileName)
{
    QTemporaryDir a, b, other;
    ASSERT_TRUE(generateModel(a.path(), only, 5));
    ASSERT_TRUE(generateModel(b.path(), only, 5));
    ASSERT_TRUE(generateModel(other.path(), only, 6));
    const QByteArray hashA = fileHash(a.filePath(fileName));
    ASSERT_FALSE(hashA.isEmpty());
    EXPECT_EQ(hashA, fileHash(b.filePath(fileName)));
    EXPECT_NE(hashA, fileHash(other.filePath(fileName)));
    EXPECT_FALSE(QFile::exists(a.filePath(fileName + ".part")));
}

} // namespace ModelTestSupport
