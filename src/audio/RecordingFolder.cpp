#include "audio/RecordingFolder.h"

#include "storage/DataFolder.h"

#include <QUuid>

namespace RecordingFolder {

QString path()
{
    return DataFolder::cachePath() + QStringLiteral("/recordings");
}

QString ensure()
{
    const QString dir = path();
    return DataFolder::ensurePrivate(dir).isEmpty() ? dir : QString();
}

QString newRecordingPath()
{
    return path() + QStringLiteral("/vocelle-")
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".caf");
}

bool outOfSpace()
{
    const std::optional<qint64> free = DataFolder::freeBytes(path());
    return free && *free < 1024 * 1024;
}

} // namespace RecordingFolder
