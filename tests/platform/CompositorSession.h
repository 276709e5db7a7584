#pragma once

// A Wayland compositor for the desktop tests, beside the X server of
// scripts/with-desktop: run in a private runtime folder (its socket, home and
// log live there) and ended with the session.
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class CompositorSession {
public:
    ~CompositorSession();

    // The compositor's socket, as an absolute WAYLAND_DISPLAY.
    QString display() const { return display_; }
    // What a Wayland client of this compositor needs in its environment.
    QList<QPair<QString, QString>> clientEnvironment() const;
    QString log() const;

protected:
    qint64 pid() const { return process_.processId(); }

    // `name` names the folder, the socket and the log; `desktop` is what
    // clients see as XDG_CURRENT_DESKTOP.
    CompositorSession(const QString& name, const QString& desktop);

    // Starts `program` with `arguments` (plus `environment`) and waits until
    // it listens on `socket` (a name in the runtime folder); false with `why`
    // set on failure.
    bool launch(const QString& program, const QStringList& arguments, const QString& socket,
                const QList<QPair<QString, QString>>& environment, QString* why);

    QTemporaryDir dir_;
    // Added to what clients need (the compositor's own X server).
    QList<QPair<QString, QString>> extraClientEnvironment_;

private:
    QString name_;
    QString desktop_;
    QProcess process_;
    QString display_;
};
