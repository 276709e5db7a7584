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
    // Puts `text` on the clipboard in place of every format there; true
    // once the clipboard holds it (only then may a button say so).
    Q_INVOKABLE bool copy(const QString& text) const;
};
