#include "storage/ProgramFile.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace ProgramFile {

QString path()
{
    const QString named = qEnvironmentVariable("VOCELLE_PROGRAM");
    if (!named.isEmpty()) {
        const QFileInfo info(named);
        if (info.isAbsolute() && info.isFile() && info.isExecutable())
            return named;
    }
    return QCoreApplication::applicationFilePath();
}

QString folder()
{
    const QString file = path();
    return file.isEmpty() ? QString() : QFileInfo(file).absolutePath();
}

} // namespace ProgramFile
