#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QQuickTextDocument>

// Text put into an editor as one edit the user can undo, unlike assigning
// its `text`, which forgets the undo history.
class EditorText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    // Replaces the whole document with `text` as one undo step.
    Q_INVOKABLE static void replaceAll(QQuickTextDocument* document, const QString& text);
};
