#include "platform/ProcessInfo.h"

#include <QByteArray>
#include <QFile>

#include <dirent.h>
#include <unistd.h>

namespace ProcessInfo {

namespace {

// /proc/PID/stat: "pid (name) state ppid …"; the name may hold spaces and
// brackets, so it ends at the last ')'.
QByteArray stat(qint64 pid)
{
    if (pid <= 0)
        return {};
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

QString name(qint64 pid)
{
    const QByteArray line = stat(pid);
    const qsizetype open = line.indexOf('(');
    const qsizetype close = line.lastIndexOf(')');
    return open >= 0 && close > open ? QString::fromLocal8Bit(line.mid(open + 1, close - open - 1)) : QString();
}

qint64 parentPid(qint64 pid)
{
    const QByteArray line = stat(pid);
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return 0;
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() : 0;
}

bool holdsTerminal(qint64 pid)
{
    if (pid <= 0)
        return false;
    const QByteArray fds = "/proc/" + QByteArray::number(pid) + "/fd";
    DIR* dir = ::opendir(fds.constData());
    if (!dir)
        return false;
    bool found = false;
    char link[64];
    while (const dirent* f = ::readdir(dir)) {
        if (f->d_name[0] == '.')
            continue;
        const QByteArray path = fds + '/' + f->d_name;
        const ssize_t n = ::readlink(path.constData(), link, sizeof link);
        const QByteArray target(link, n > 0 ? n : 0);
        if (target == "/dev/ptmx" || target == "/dev/pts/ptmx") {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

} // namespace ProcessInfo
