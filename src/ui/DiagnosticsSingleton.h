#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QUrl>

// The support report for QML (the About page): the QML singleton
// `Diagnostics`.
class DiagnosticsSingleton : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Diagnostics)
    QML_SINGLETON

public:
    static DiagnosticsSingleton* create(QQmlEngine*, QJSEngine*);

    // The report for the application's session object.
    Q_INVOKABLE QString report() const;
    // A mail draft to support carrying `body`; empty when none can be formed.
    Q_INVOKABLE QUrl mailUrl(const QString& body) const;

private:
    // Private: the engine must take the instance create() hands out.
    DiagnosticsSingleton() = default;

    // The engine whose session object the report describes.
    QPointer<QQmlEngine> engine_;
};
