#pragma once

#include "app/PlatformWording.h"

#include <QCoreApplication>
#include <QObject>
#include <QQmlEngine>

// The Ask AI window's texts that say what is true on this desktop, for QML.
class AssistantWording : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString runsOnDevice READ runsOnDevice CONSTANT)
    Q_PROPERTY(QString modelMissingTitle READ modelMissingTitle CONSTANT)
    Q_PROPERTY(QString modelMissingBody READ modelMissingBody CONSTANT)

public:
    using QObject::QObject;

    static QString runsOnDevice() { return text(PlatformWording::chatRunsOnDevice); }
    static QString modelMissingTitle() { return text(PlatformWording::chatModelMissingTitle); }
    static QString modelMissingBody() { return text(PlatformWording::chatModelMissingBody); }

private:
    static QString text(const char* source) { return QCoreApplication::translate("ChatView", source); }
};
