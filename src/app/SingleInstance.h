#pragma once

#include <QLockFile>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

class QObject;

// Keeps a second copy of the application from running against the same data
// folder, where both would overwrite each other's files. Starting the program
// again brings the running copy forward instead: the running copy answers
// the desktop's usual activation (org.freedesktop.Application.Activate) on
// the session bus.
class SingleInstance {
public:
    enum class Outcome {
        acquired, // this copy runs
        taken,    // another live copy holds the lock
        failed,   // the folder or the lock file cannot be used: problem() says why
    };

    SingleInstance();
    ~SingleInstance();

    // Takes the lock file in the data folder (created 0700 when missing) and
    // a lock on the folder itself, which needs no room on its disk: a full
    // disk, where the lock file cannot be written, keeps no copy from
    // starting, nor a second one from seeing the first.
    Outcome acquire();
    QString problem() const { return problem_; }
    QString lockPath() const;

    // Answers activation on the session bus; `activate` runs on each (with
    // the activation token the starting copy was given, if any). False when
    // the bus or the name cannot be had.
    bool offerActivation(std::function<void(const QString& token)> activate);

    // Gives up the lock and the name on the bus, so a copy started next (a
    // restart) takes them.
    void release();

    // Asks the running copy to bring its window forward, handing it this
    // start's activation token; false with `why` set when no copy answered.
    static bool activateRunning(QString* why);

    // What this start hands over with Activate: the activation token the
    // desktop gave it (XDG_ACTIVATION_TOKEN), and the startup id launchers
    // give (DESKTOP_STARTUP_ID; GLib's, on Wayland, is such a token).
    static QVariantMap startPlatformData();
    // The token to activate with from Activate's platform data: the
    // activation token, else the startup id; empty when there is none.
    static QString tokenIn(const QVariantMap& platformData);

    static QString busName();
    static QString objectPath();

private:
    Outcome lockFileRefused(int error);

    std::unique_ptr<QLockFile> lock_;
    int folderLock_ = -1;
    std::unique_ptr<QObject> activation_;
    QString problem_;
};
