#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>

class InstalledUpdate;

// A newer Vocelle installed while this one runs, for QML (the sidebar, the
// About page): the QML singleton `InstalledUpdate`. Never ready where the
// application watches no program file (tests, the screen renderer).
class InstalledUpdateSingleton : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(InstalledUpdate)
    QML_SINGLETON
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)

public:
    static InstalledUpdateSingleton* create(QQmlEngine*, QJSEngine*);

    bool ready() const;
    // Closes the sheets, ends this copy and starts the installed one.
    Q_INVOKABLE void restart();

Q_SIGNALS:
    void readyChanged();

private:
    // Private: the engine must take the instance create() hands out.
    InstalledUpdateSingleton() = default;
    void follow(InstalledUpdate* watch);

    QPointer<InstalledUpdate> watch_;
};
