#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QUrl>

// Addresses nothing on this desktop could open (no desktop portal, no
// xdg-open: a bare window manager without xdg-utils), for the main window
// to say so with the address or path and a Copy: the QML singleton
// `OpenFailures`.
class OpenFailuresSingleton : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(OpenFailures)
    QML_SINGLETON

public:
    static OpenFailuresSingleton* create(QQmlEngine*, QJSEngine*);
    static OpenFailuresSingleton* instance();

    // What the user is told about `url`: a title, what happened and what to
    // do, and the address or path to copy.
    struct Told {
        QString heading;
        QString detail;
        QString copyText;
    };
    static Told told(const QUrl& url);

    // Tells the window (failed()) about `url`.
    Q_INVOKABLE void report(const QUrl& url);

Q_SIGNALS:
    void failed(const QString& heading, const QString& detail, const QString& copyText);

private:
    // Private: the engine must take the instance create() hands out.
    OpenFailuresSingleton() = default;
};
