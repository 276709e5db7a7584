#pragma once

#include <QGuiApplication>
#include <QObject>
#include <QQmlEngine>
#include <QWindow>

// The window that has the keyboard. Qt 6.8 matches a window's shortcuts
// while a modal sheet over it has the keyboard (the window still counts as
// active), so a key both bind reaches neither: a window's own keys check it
// here. QML: FocusWindow.window.
class FocusWindow : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QWindow* window READ window NOTIFY windowChanged)

public:
    explicit FocusWindow(QObject* parent = nullptr)
        : QObject(parent)
    {
        connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &FocusWindow::windowChanged);
    }
    static QWindow* window() { return QGuiApplication::focusWindow(); }

Q_SIGNALS:
    void windowChanged();
};
