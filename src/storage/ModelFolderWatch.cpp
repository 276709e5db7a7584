#include "storage/ModelFolderWatch.h"

#include "storage/DataFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

ModelFolderWatch::ModelFolderWatch(QString folder, int settle, QObject* parent)
    : QObject(parent)
    , m_folder(QDir::cleanPath(std::move(folder)))
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(settle);
    connect(&m_settle, &QTimer::timeout, this, [this] {
        const bool had = m_present;
        rewatch();
        // Above a missing folder only its coming matters.
        if (had || m_present)
            Q_EMIT changed();
    });
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &ModelFolderWatch::touched);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &ModelFolderWatch::touched);
    rewatch();
}

ModelFolderWatch* ModelFolderWatch::shared()
{
    // Never destroyed: it lives as long as the application's main thread.
    static ModelFolderWatch* one = [] {
        auto* made = new ModelFolderWatch(DataFolder::file(QStringLiteral("models")));
        if (QCoreApplication* app = QCoreApplication::instance())
            made->moveToThread(app->thread());
        return made;
    }();
    return one;
}

void ModelFolderWatch::touched()
{
    // New files and folders are watched at once, so that writes into a file
    // that has just appeared keep the change from settling.
    rewatch();
    m_settle.start();
}

void ModelFolderWatch::rewatch()
{
    const QStringList watched = m_watcher.files() + m_watcher.directories();
    if (!watched.isEmpty())
        m_watcher.removePaths(watched);
    // The folder, or while it is missing the nearest level above it that exists.
    QString dir = m_folder;
    while (!QFileInfo(dir).isDir()) {
        const QString up = QFileInfo(dir).path();
        if (up == dir) {
            m_present = false;
            return;
        }
        dir = up;
    }
    m_watcher.addPath(dir);
    m_present = dir == m_folder;
    if (!m_present)
        return;
    QStringList files;
    const QFileInfoList entries = QDir(m_folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        if (!name.endsWith(QLatin1String(".part")) && !name.endsWith(QLatin1String(".checked")))
            files.append(entry.filePath());
    }
    if (!files.isEmpty())
        m_watcher.addPaths(files);
}
