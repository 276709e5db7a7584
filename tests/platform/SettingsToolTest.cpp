// Starting the desktop's settings programs: they run on their own, with
// their input and output away from ours, so they never keep a terminal or
// the pipe of whoever started us (a test runner waits for it to close).
#include "platform/SettingsTool.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

TEST(SettingsTool, StartsAProgramWithItsInputAndOutputDetached)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Notes where its standard input, output and error lead.
    const QString tool = dir.filePath(QStringLiteral("settings-tool"));
    QFile script(tool);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\n"
                 "in=$(/bin/readlink /proc/$$/fd/0)\n"
                 "out=$(/bin/readlink /proc/$$/fd/1)\n"
                 "err=$(/bin/readlink /proc/$$/fd/2)\n"
                 "printf '%s\\n%s\\n%s\\n' \"$in\" \"$out\" \"$err\" > \"$1.part\"\n"
                 "/bin/mv \"$1.part\" \"$1\"\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const QString seen = dir.filePath(QStringLiteral("seen"));
    ASSERT_TRUE(SettingsTool::startDetached({tool, seen}));
    for (int i = 0; i < 100 && !QFile::exists(seen); ++i)
        QThread::msleep(50);
    QFile out(seen);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly)) << "the program did not run";
    EXPECT_EQ(out.readAll().toStdString(), "/dev/null\n/dev/null\n/dev/null\n");

    EXPECT_FALSE(SettingsTool::startDetached({dir.filePath(QStringLiteral("missing"))}));
    EXPECT_FALSE(SettingsTool::startDetached({}));
}
