#include "audio/MicLog.h"

#include "storage/DataFolder.h"

#include <QDateTime>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace MicLog {

QString path()
{
    return DataFolder::file(QStringLiteral("mic.log"));
}

QString line(const QString& message)
{
    return QLatin1Char('[') + QDateTime::currentDateTimeUtc().toString(Qt::ISODate) + QStringLiteral("] ") + message
        + QLatin1Char('\n');
}

void write(const QString& message)
{
    const QByteArray bytes = line(message).toUtf8();
    const QByteArray file = QFile::encodeName(path());
    // Non-blocking: a log that is a pipe nobody reads must not hold anyone up.
    const int flags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW;
    int fd = ::open(file.constData(), flags, 0600);
    if (fd < 0 && errno == ENOENT && DataFolder::ensure())
        fd = ::open(file.constData(), flags, 0600);
    if (fd < 0)
        return;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    ::close(fd);
}

} // namespace MicLog
