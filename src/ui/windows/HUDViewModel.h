#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>

// What the status pill's view asks of C++: the live-preview line and the
// learn row's Undo.
class HUDViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    using QObject::QObject;

    // The live-preview text trimmed, "Listening…" while nothing is heard.
    Q_INVOKABLE QString previewLine(const QString& partial) const;
    // The line shown instead while the microphone is muted.
    Q_INVOKABLE QString mutedLine() const;
    // Forgets the variant a confirmed learn prompt added, announces it and
    // dismisses the prompt; nothing when the session's prompt is gone or
    // not confirmed.
    Q_INVOKABLE void undoLearn(QObject* session) const;
};
