#pragma once

#include <QObject>
#include <QQmlEngine>

// Whether the application's windows get their title bars from Qt itself: on
// a Wayland compositor that leaves window frames to its clients (mutter).
// Such a title bar shows close, maximize and minimize buttons whatever a
// window's flags ask for; elsewhere the window manager draws the frame and
// offers only what the window allows. QML: WindowFrames.drawnByQt.
class WindowFrames : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool drawnByQt READ drawnByQt CONSTANT)

public:
    using QObject::QObject;
    static bool drawnByQt();
};
