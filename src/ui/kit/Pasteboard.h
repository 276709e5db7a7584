#pragma once

#include <QObject>
#include <QQmlEngine>

// The system clipboard for the screens' copy buttons.
class Pasteboard : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    // Empties the clipboard of every format, then puts `text` on it.
    Q_INVOKABLE void copy(const QString& text) const;
};
