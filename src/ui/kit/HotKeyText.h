#pragma once

#include <QObject>
#include <QQmlEngine>

// The shortcut as shown (HotKeyFormat), for QML: HotKeyText.string(code, mods).
class HotKeyText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE QString string(qint64 code, qint64 modifiers) const;
};
