#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

#include <sys/types.h>

// Notices that the program file this process runs from was replaced on
// disk while it runs (its package was upgraded: the package manager
// renames the new file over the old one). The running copy keeps the old
// code until it starts again; `ready` then says a restart would run the
// new one. A program file that is only removed (the package taken away)
// offers nothing. Main thread.
class InstalledUpdate : public QObject {
    Q_OBJECT
public:
    // Watches `programFile`, whose running copy is the file (device, inode)
    // `running`; `restartFile` is what a restart starts (the launcher).
    struct Identity {
        dev_t device = 0;
        ino_t inode = 0;
    };
    InstalledUpdate(const QString& programFile, Identity running, const QString& restartFile,
                    QObject* parent = nullptr);

    // The watch of this very process: the file behind /proc/self/exe (as it
    // was named when the process started) and the program it was started as.
    static InstalledUpdate* forThisProcess(const QString& restartFile, QObject* parent = nullptr);
    // The application's one watch, where it runs one (none in tests).
    static InstalledUpdate* running();
    static void setRunning(InstalledUpdate* watch);

    static std::optional<Identity> identityOf(const QString& path);

    bool ready() const { return ready_; }
    QString programFile() const { return programFile_; }
    QString restartFile() const { return restartFile_; }

    // How long the folder must stay still before a change counts: an
    // upgrade renames its files one after another.
    void setSettleMs(int ms) { settle_.setInterval(ms); }
    // Looks now instead of waiting for the folder to change.
    void check();

Q_SIGNALS:
    void readyChanged();

private:
    QString programFile_;
    Identity running_;
    QString restartFile_;
    QFileSystemWatcher watcher_;
    QTimer settle_;
    bool ready_ = false;
};
