#pragma once

// Mutter for the desktop tests: a headless Wayland compositor on a virtual
// monitor, beside the X server of scripts/with-desktop, offering its remote
// desktop service on the session bus (GNOME's desktop portal types through
// it).
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class MutterSession {
public:
    MutterSession();
    ~MutterSession();

    // Starts mutter and waits for its socket; false with `why` set on failure.
    bool start(QString* why);

    QString display() const { return display_; }
    // What a Wayland client of this compositor needs in its environment.
    QList<QPair<QString, QString>> clientEnvironment() const;
    QString log() const;

private:
    QTemporaryDir dir_;
    QProcess process_;
    QString display_;
};
