// Test entry: every test process gets its own temporary HOME, so no test ever
// touches a real ~/.vocelle, and a QApplication for code that needs one. No
// test starts the desktop's settings programs: a test that opens one sees
// the command through an opener of its own.
#include "platform/SettingsTool.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    QTemporaryDir home(QDir::tempPath() + "/vocelle-test-home-XXXXXX");
    if (!home.isValid())
        return 1;
    qputenv("HOME", home.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    SettingsTool::setOpener([](const QStringList&) { return false; });
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
