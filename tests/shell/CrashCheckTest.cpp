// Crash records of this program: the fatal-signal handler's report, the
// system's records, and which one the next start finds.
#include "shell/CrashCheck.h"
#include "shell/DesktopShell.h"
#include "storage/DataFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <iterator>
#include <unistd.h>
#include <utime.h>

namespace {

void touch(const QString& path, const QDateTime& when)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const timeval times[2] = {{when.toSecsSinceEpoch(), 0}, {when.toSecsSinceEpoch(), 0}};
    ASSERT_EQ(::utimes(QFile::encodeName(path).constData(), times), 0);
}

} // namespace

TEST(CrashCheck, FindsTheNewestRecordAfterTheLaunch)
{
    QDir(DataFolder::path()).removeRecursively();
    QTemporaryDir system;
    CrashCheck::setSystemFoldersForTesting({system.path()});
    ASSERT_TRUE(DataFolder::ensure());
    QDir().mkpath(CrashCheck::reportsDir());
    const QDateTime launch = QDateTime::fromSecsSinceEpoch(1'700'000'000);
    const QString exe = QFileInfo(QCoreApplication::applicationFilePath()).fileName().left(15);

    EXPECT_FALSE(CrashCheck::recentReport(launch));
    touch(CrashCheck::reportsDir() + QStringLiteral("/Vocelle-at-launch.crash"), launch);
    EXPECT_FALSE(CrashCheck::recentReport(launch)) << "a record written exactly at the launch does not count";
    touch(CrashCheck::reportsDir() + QStringLiteral("/Vocelle-later.crash"), launch.addSecs(60));
    touch(CrashCheck::reportsDir() + QStringLiteral("/notes.txt"), launch.addSecs(500));
    touch(system.path() + QStringLiteral("/core.someoneelse.1000.b.7.1.zst"), launch.addSecs(400));
    EXPECT_EQ(CrashCheck::recentReport(launch), CrashCheck::reportsDir() + QStringLiteral("/Vocelle-later.crash"));
    // The system's coredump of this executable run by this user, newer
    // still; another user's crashes of it, newer again, are theirs.
    const QString uid = QString::number(::getuid());
    const QString other = QString::number(::getuid() + 1);
    const QString core = system.path() + QStringLiteral("/core.") + exe + u'.' + uid + QStringLiteral(".b.7.1.zst");
    touch(core, launch.addSecs(300));
    EXPECT_EQ(CrashCheck::recentReport(launch), core);
    QString apport = QCoreApplication::applicationFilePath();
    apport.replace(u'/', u'_');
    touch(system.path() + QStringLiteral("/core.") + exe + u'.' + other + QStringLiteral(".b.8.1.zst"), launch.addSecs(600));
    touch(system.path() + u'/' + apport + u'.' + other + QStringLiteral(".crash"), launch.addSecs(700));
    EXPECT_EQ(CrashCheck::recentReport(launch), core);
    const QString ours = system.path() + u'/' + apport + u'.' + uid + QStringLiteral(".crash");
    touch(ours, launch.addSecs(800));
    EXPECT_EQ(CrashCheck::recentReport(launch), ours);
    CrashCheck::setSystemFoldersForTesting({});
}

TEST(CrashCheck, FatalSignalLeavesAReportTheNextStartFinds)
{
    // The child (a fresh run of this test) crashes in the same data folders.
    if (qEnvironmentVariableIsEmpty("VOCELLE_CRASH_TEST_HOME")) {
        static QTemporaryDir base;
        qputenv("VOCELLE_CRASH_TEST_HOME", base.path().toLocal8Bit());
    }
    const QString base = qEnvironmentVariable("VOCELLE_CRASH_TEST_HOME");
    // A home folder whose path runs to about a thousand characters.
    QString longHome = base + QStringLiteral("/long");
    for (int i = 0; i < 5; ++i)
        longHome += QLatin1Char('/') + QString(200, QLatin1Char('a' + i));
    struct Case {
        const char* name;
        QString home;
    };
    const Case cases[] = {
        {"ordinary home", base + QStringLiteral("/home")},
        {"long home path", longHome},
    };
    const QByteArray ownHome = qgetenv("HOME");
    CrashCheck::setSystemFoldersForTesting({QStringLiteral("/nonexistent-crash-folder")});
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Every crash first, then every check: a child runs this body again up
    // to its own crash, and must not meet a check of an earlier case (whose
    // report it would look for as of its own, later, start).
    double launchMs[std::size(cases)] = {};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        ASSERT_TRUE(QDir().mkpath(cases[i].home));
        qputenv("HOME", QFile::encodeName(cases[i].home));
        launchMs[i] = double(QDateTime::currentMSecsSinceEpoch() - 1000);
        EXPECT_EXIT(
            {
                CrashCheck::installHandler();
                // The signal itself, not a write through a null pointer: the
                // sanitized build would stop at the write before any signal.
                ::raise(SIGSEGV);
            },
            testing::KilledBySignal(SIGSEGV), "");
    }
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        qputenv("HOME", QFile::encodeName(c.home));
        DesktopShell shell;
        const std::optional<QString> found = shell.recentCrashReport(launchMs[i]);
        ASSERT_TRUE(found);
        EXPECT_TRUE(found->startsWith(c.home + QStringLiteral("/.vocelle/crashes/Vocelle-"))) << found->toStdString();
        QFile report(*found);
        ASSERT_TRUE(report.open(QIODevice::ReadOnly));
        const QByteArray text = report.readAll();
        EXPECT_TRUE(text.startsWith("Vocelle " VOCELLE_VERSION " ended by SIGSEGV (11)\n")) << text.constData();
        EXPECT_TRUE(text.contains("\nstack:\n"));
        EXPECT_EQ(QFileInfo(*found).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
    }
    CrashCheck::setSystemFoldersForTesting({});
    qputenv("HOME", ownHome);
}
