#include "shell/InstalledUpdate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QPointer<InstalledUpdate>& runningWatch()
{
    static QPointer<InstalledUpdate> watch;
    return watch;
}

} // namespace

InstalledUpdate::InstalledUpdate(const QString& programFile, Identity running, const QString& restartFile,
                                 QObject* parent)
    : QObject(parent)
    , programFile_(programFile)
    , running_(running)
    , restartFile_(restartFile)
{
    settle_.setSingleShot(true);
    settle_.setInterval(2000);
    connect(&settle_, &QTimer::timeout, this, &InstalledUpdate::check);
    // The folder, not the file: the new file comes under another name and
    // is renamed over the old one.
    const QString folder = QFileInfo(programFile).absolutePath();
    if (!programFile.isEmpty() && QFileInfo(folder).isDir())
        watcher_.addPath(folder);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, &settle_, qOverload<>(&QTimer::start));
}

InstalledUpdate* InstalledUpdate::forThisProcess(const QString& restartFile, QObject* parent)
{
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    QString file = n > 0 ? QFile::decodeName(QByteArray(buffer, int(n))) : QString();
    // Already gone when we look: the name it had.
    if (const QString gone = QStringLiteral(" (deleted)"); file.endsWith(gone))
        file.chop(gone.size());
    return new InstalledUpdate(file, identityOf(QStringLiteral("/proc/self/exe")).value_or(Identity {}),
                               restartFile.isEmpty() ? file : restartFile, parent);
}

InstalledUpdate* InstalledUpdate::running()
{
    return runningWatch();
}

void InstalledUpdate::setRunning(InstalledUpdate* watch)
{
    runningWatch() = watch;
}

std::optional<InstalledUpdate::Identity> InstalledUpdate::identityOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return Identity {st.st_dev, st.st_ino};
}

void InstalledUpdate::check()
{
    if (ready_ || programFile_.isEmpty())
        return;
    // An upgrade still unpacking holds its new files under names of its own.
    const QDir folder = QFileInfo(programFile_).absoluteDir();
    if (!folder.entryList({QStringLiteral("*.dpkg-new"), QStringLiteral("*.dpkg-tmp")},
                          QDir::Files | QDir::Hidden | QDir::System).isEmpty())
        return;
    const std::optional<Identity> now = identityOf(programFile_);
    if (!now || (now->device == running_.device && now->inode == running_.inode))
        return;
    if (!QFileInfo(programFile_).isExecutable() || !QFileInfo(restartFile_).isExecutable())
        return;
    ready_ = true;
    watcher_.removePaths(watcher_.directories());
    Q_EMIT readyChanged();
}
