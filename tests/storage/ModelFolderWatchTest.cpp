#include "storage/ModelFolderWatch.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace {

bool write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Runs the event loop until `changes` has grown past `from`.
bool changedAfter(const int& changes, int from)
{
    QDeadlineTimer deadline(10'000);
    while (changes <= from && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return changes > from;
}

} // namespace

// A model that appears in, is replaced in or goes from the folder, by any
// means, is told once the folder is still again; so is the folder's coming.
TEST(ModelFolderWatch, ToldOfFilesThatComeChangeAndGo)
{
    QTemporaryDir home;
    const QString folder = home.filePath(QStringLiteral(".vocelle/models"));
    ModelFolderWatch watch(folder, 50);
    int changes = 0;
    QObject::connect(&watch, &ModelFolderWatch::changed, [&] { ++changes; });

    ASSERT_TRUE(QDir().mkpath(folder)); // two levels that did not exist
    ASSERT_TRUE(changedAfter(changes, 0));

    const QString model = folder + QStringLiteral("/ggml-base.en.bin");
    struct Step {
        const char* what;
        std::function<bool()> act;
    };
    const Step steps[] = {
        {"copied in", [&] { return QFile::copy(QCoreApplication::applicationFilePath(), model); }},
        {"written over in place", [&] { return write(model, "other bytes"); }},
        {"renamed over", [&] {
             return write(model + QStringLiteral(".new"), "newer") && std::rename(qPrintable(model + ".new"), qPrintable(model)) == 0;
         }},
        {"removed", [&] { return QFile::remove(model); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const int before = changes;
        ASSERT_TRUE(step.act());
        EXPECT_TRUE(changedAfter(changes, before));
    }
}
