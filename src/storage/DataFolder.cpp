#include "storage/DataFolder.h"

#include <QDir>

#include <sys/stat.h>

namespace DataFolder {

QString path()
{
    return QDir::homePath() + QStringLiteral("/.vocelle");
}

QString file(const QString& name)
{
    return path() + QLatin1Char('/') + name;
}

bool ensure()
{
    const QByteArray p = QFile::encodeName(path());
    if (::mkdir(p.constData(), 0700) == 0)
        return true;
    struct stat st {};
    return ::stat(p.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace DataFolder
