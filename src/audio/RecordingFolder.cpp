#include "audio/RecordingFolder.h"

#include "storage/DataFolder.h"

#include <QUuid>

namespace RecordingFolder {

QString path()
{
    return DataFolder::cachePath() + QStringLiteral("/recordings");
}

QStringList places()
{
    QStringList list {path()};
    if (const QString runtime = DataFolder::runtimePath(); !runtime.isEmpty())
        list.append(runtime + QStringLiteral("/recordings-") + DataFolder::runtimeTag());
    return list;
}

QString ensure()
{
    return ensure(path());
}

QString ensure(const QString& folder)
{
    return DataFolder::ensurePrivate(folder).isEmpty() ? folder : QString();
}

QString newRecordingPath(const QString& folder)
{
    return folder + QStringLiteral("/vocelle-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()
        + QStringLiteral(".caf");
}

bool outOfSpace(const QString& folder)
{
    const std::optional<qint64> free = DataFolder::freeBytes(folder);
    return free && *free < 1024 * 1024;
}

} // namespace RecordingFolder
