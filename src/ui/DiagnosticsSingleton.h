#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QUrl>

// The diagnostic report for QML (the singleton `Diagnostics`): the report
// as text, and a mail link to support carrying it.
class DiagnosticsSingleton : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Diagnostics)
    QML_SINGLETON

public:
    static DiagnosticsSingleton* create(QQmlEngine*, QJSEngine*);

    Q_INVOKABLE QString report();
    // Empty when no link can be formed.
    Q_INVOKABLE QUrl mailUrl(const QString& body);

private:
    explicit DiagnosticsSingleton(QObject* parent = nullptr);
};
