#include "ui/kit/WindowFrames.h"

#include "platform/DesktopSession.h"

#include <QGuiApplication>

bool WindowFrames::drawnByQt()
{
    return QGuiApplication::platformName() == QLatin1String("wayland")
        && DesktopSession::current().compositor == DesktopSession::Compositor::Mutter;
}
