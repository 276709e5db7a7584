#pragma once

#include <QDir>
#include <QTemporaryDir>

// For programs that show QML without a desktop: HOME becomes a new temporary
// folder (so nothing touches a real ~/.vocelle), and Qt draws offscreen with
// the software renderer unless the environment chose otherwise. Call before
// the application object exists; false when no folder could be made.
inline bool useOffscreenHome(QTemporaryDir& home)
{
    if (!home.isValid())
        return false;
    qputenv("HOME", home.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    return true;
}
