#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

// Tells when the files of a models folder appear, change or go away by any
// means: a copy, another program's download, a deletion. Events are
// gathered until the folder has been still for a moment, so a long copy
// reads as one change once it has ended. A folder that does not exist yet is
// noticed when it is made. Downloads still running (".part" files) and the
// downloader's own notes are not model files. Main thread.
class ModelFolderWatch : public QObject {
    Q_OBJECT

public:
    // How long the folder must stay still before a change is told.
    static constexpr int settleMs = 700;

    explicit ModelFolderWatch(QString folder, int settle = settleMs, QObject* parent = nullptr);

    // The application's one watch, on ~/.vocelle/models.
    static ModelFolderWatch* shared();

    QString folder() const { return m_folder; }

Q_SIGNALS:
    void changed();

private:
    void rewatch();
    void touched();

    QString m_folder;
    QFileSystemWatcher m_watcher;
    QTimer m_settle;
    bool m_present = false; // the folder itself is watched
};
