#pragma once

#include "platform/X11WindowButtons.h"

#include <QObject>
#include <QQmlEngine>
#include <QWindow>

// For QML: WindowButtons.moveOnly(window) leaves a window's title bar
// without buttons that would do nothing (X11WindowButtons).
class WindowButtons : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE void moveOnly(QWindow* window) const { X11WindowButtons::moveOnly(window); }
};
