// The running program's file replaced on disk, as a package upgrade does
// it: the restart is offered once the folder is still, and only for a new
// file that can run.
#include "platform/DesktopTarget.h"
#include "shell/InstalledUpdate.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void writeProgram(const QString& path, const QByteArray& body)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(body);
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// What dpkg does: the new file under a name of its own, renamed over the old.
void replace(const QString& path, const QByteArray& body)
{
    writeProgram(path + QStringLiteral(".dpkg-new"), body);
    ASSERT_EQ(::rename(QFile::encodeName(path + QStringLiteral(".dpkg-new")).constData(),
                       QFile::encodeName(path).constData()), 0);
}

} // namespace

TEST(InstalledUpdate, OffersTheRestartOnceTheProgramFileIsReplaced)
{
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("vocelle"));
    const QString launcher = dir.filePath(QStringLiteral("launcher"));
    writeProgram(program, "old");
    writeProgram(launcher, "launcher");
    const auto running = InstalledUpdate::identityOf(program);
    ASSERT_TRUE(running);

    InstalledUpdate watch(program, *running, launcher);
    watch.setSettleMs(50);
    QSignalSpy ready(&watch, &InstalledUpdate::readyChanged);
    watch.check();
    EXPECT_FALSE(watch.ready()) << "the file it runs is still there";

    // Mid-upgrade: another file of the package is still unpacking.
    writeProgram(dir.filePath(QStringLiteral("libggml-cpu-haswell.so.dpkg-new")), "lib");
    replace(program, "new");
    spinUntil([] { return false; }, 300);
    EXPECT_FALSE(watch.ready()) << "offered while the upgrade still unpacks";
    ASSERT_EQ(::rename(QFile::encodeName(dir.filePath(QStringLiteral("libggml-cpu-haswell.so.dpkg-new"))).constData(),
                       QFile::encodeName(dir.filePath(QStringLiteral("libggml-cpu-haswell.so"))).constData()), 0);
    EXPECT_TRUE(spinUntil([&] { return watch.ready(); }, 5000)) << "the folder's change was not noticed";
    EXPECT_EQ(ready.count(), 1);
    EXPECT_EQ(watch.restartFile(), launcher);
}

TEST(InstalledUpdate, OffersNothingForARemovedOrUnrunnableProgram)
{
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("vocelle"));
    writeProgram(program, "old");
    // Held open, as the running process holds its file: its inode cannot
    // come back as the new file's.
    QFile running(program);
    ASSERT_TRUE(running.open(QIODevice::ReadOnly));
    InstalledUpdate watch(program, *InstalledUpdate::identityOf(program), program);
    watch.setSettleMs(50);

    // The package removed: nothing to restart into.
    QFile::remove(program);
    spinUntil([] { return false; }, 300);
    watch.check();
    EXPECT_FALSE(watch.ready());

    // A new file that cannot be run yet is not offered either.
    QFile file(program);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("new");
    file.close();
    watch.check();
    EXPECT_FALSE(watch.ready());
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    watch.check();
    EXPECT_TRUE(watch.ready());
}

// The watch of this very process names the file it runs from.
TEST(InstalledUpdate, WatchesThisProcesssOwnFile)
{
    std::unique_ptr<InstalledUpdate> watch(InstalledUpdate::forThisProcess(QString()));
    EXPECT_EQ(watch->programFile(), QFile::symLinkTarget(QStringLiteral("/proc/self/exe")));
    EXPECT_EQ(watch->restartFile(), watch->programFile());
    watch->check();
    EXPECT_FALSE(watch->ready());
}
