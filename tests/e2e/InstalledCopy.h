#pragma once

// This build installed in a folder of its own, as a package installs it:
// the launcher users start, and the application beside it that the launcher
// starts, with ggml's CPU libraries beside it where the build has them as
// files of their own. upgrade() replaces the application the way the
// package manager does (the new file under a name of its own, renamed over
// it), which the running copy offers to restart into. VOCELLE_E2E_APP names
// another build's launcher to install instead.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

class InstalledCopy {
public:
    InstalledCopy()
    {
        ok_ = dir_.isValid() && QDir().mkpath(dir_.filePath(QStringLiteral("app")));
        for (const auto& [from, to] : {std::pair {builtLauncher(), launcher()},
                                       std::pair {builtApp(), program()}}) {
            if (ok_ && ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
                ok_ = QFile::copy(from, to);
        }
        for (const QFileInfo& variant : cpuVariants()) {
            const QString to = dir_.filePath(QStringLiteral("app/") + variant.fileName());
            if (ok_ && ::symlink(QFile::encodeName(variant.absoluteFilePath()).constData(),
                                 QFile::encodeName(to).constData()) != 0)
                ok_ = false;
        }
    }

    bool ok() const { return ok_; }
    QString launcher() const { return dir_.filePath(QStringLiteral("vocelle")); }
    QString program() const { return dir_.filePath(QStringLiteral("app/vocelle")); }
    static QString builtLauncher()
    {
        const QString other = qEnvironmentVariable("VOCELLE_E2E_APP");
        return other.isEmpty() ? QStringLiteral(VOCELLE_APP_PATH) : other;
    }
    // The application the build's launcher starts.
    static QString builtApp() { return QFileInfo(builtLauncher()).absolutePath() + QStringLiteral("/app/vocelle"); }

    // The CPU libraries the program loads at start: in a build folder's
    // cpu-variants, or beside an installed program.
    static QFileInfoList cpuVariants()
    {
        const QStringList pattern {QStringLiteral("libggml-cpu-*.so")};
        const QString build = QFileInfo(builtLauncher()).absolutePath() + QStringLiteral("/cpu-variants");
        const QFileInfoList built = QDir(build).entryInfoList(pattern, QDir::Files);
        return built.isEmpty() ? QDir(QFileInfo(builtApp()).absolutePath()).entryInfoList(pattern, QDir::Files)
                               : built;
    }

    // The upgrade; the new file's inode, 0 when it failed.
    ino_t upgrade() const
    {
        const QString unpacked = program() + QStringLiteral(".dpkg-new");
        QFile::remove(unpacked);
        if (!QFile::copy(builtApp(), unpacked)
            || ::rename(QFile::encodeName(unpacked).constData(), QFile::encodeName(program()).constData()) != 0)
            return 0;
        return inodeOf(program());
    }

    // The file behind a running process, " (deleted)" when it is gone.
    static QString exeOf(qint64 pid) { return QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid)); }
    static ino_t inodeOf(const QString& file)
    {
        struct stat st {};
        return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_ino : 0;
    }
    // Whether process `pid` runs the file `inode` of program().
    bool runs(qint64 pid, ino_t inode) const { return exeOf(pid) == program() && inodeOf(exeOf(pid)) == inode; }

private:
    QTemporaryDir dir_;
    bool ok_ = false;
};
