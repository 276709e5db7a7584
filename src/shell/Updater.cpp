#include "shell/Updater.h"

#include <QGuiApplication>
#include <QWindow>

Updater* Updater::shared()
{
    static Updater* instance = new Updater;
    return instance;
}

void Updater::start(bool)
{
    // No update framework is configured in this build: the controller stays
    // absent for good.
}

void Updater::checkNow()
{
    if (const auto windows = QGuiApplication::topLevelWindows(); !windows.isEmpty()) {
        for (QWindow* window : windows) {
            if (window->objectName() == QLatin1String("main") && window->isVisible())
                window->requestActivate();
        }
    }
}

void Updater::setAutomatic(bool)
{
}
