#include "platform/ShaderDiskCache.h"

#include "storage/DataFolder.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

namespace ShaderDiskCache {

namespace {

QString absolute(const QString& folder)
{
    return !folder.isEmpty() && QDir::isAbsolutePath(folder) ? folder : QString();
}

} // namespace

Decision decide(const std::function<QString(const char*)>& variable,
                const std::function<std::optional<qint64>(const QString&)>& freeBytes)
{
    QString cacheHome = absolute(variable("XDG_CACHE_HOME"));
    if (cacheHome.isEmpty())
        cacheHome = variable("HOME") + QStringLiteral("/.cache");
    const auto shortOfRoom = [&](const QString& folder) {
        const std::optional<qint64> room = freeBytes(folder);
        return room && *room < leastRoom;
    };
    Decision d;
    // The driver's: its own folder when one is given.
    QString driverFolder = absolute(variable("MESA_SHADER_CACHE_DIR"));
    if (driverFolder.isEmpty())
        driverFolder = absolute(variable("MESA_GLSL_CACHE_DIR"));
    if (driverFolder.isEmpty())
        driverFolder = cacheHome + QStringLiteral("/mesa_shader_cache");
    const bool driverChosen = !variable("MESA_SHADER_CACHE_DISABLE").isEmpty()
        || !variable("MESA_GLSL_CACHE_DISABLE").isEmpty();
    if (!driverChosen && shortOfRoom(driverFolder)) {
        d.environment.append(qMakePair(QByteArray("MESA_SHADER_CACHE_DISABLE"), QByteArray("true")));
        d.environment.append(qMakePair(QByteArray("MESA_GLSL_CACHE_DISABLE"), QByteArray("true"))); // older drivers
    }
    // The toolkit's, in the cache folder.
    if (variable("QT_DISABLE_SHADER_DISK_CACHE").isEmpty() && shortOfRoom(cacheHome)) {
        d.environment.append(qMakePair(QByteArray("QT_DISABLE_SHADER_DISK_CACHE"), QByteArray("1")));
        d.toolkitCacheOff = true;
    }
    return d;
}

void keepOffAFullDisk()
{
    const Decision d = decide([](const char* name) { return qEnvironmentVariable(name); },
                              [](const QString& folder) { return DataFolder::freeBytes(folder); });
    for (const auto& [name, value] : d.environment)
        qputenv(name.constData(), value);
    if (d.toolkitCacheOff)
        QCoreApplication::setAttribute(Qt::AA_DisableShaderDiskCache);
    if (!d.environment.isEmpty())
        std::fputs("[Vocelle] The cache folder's disk is nearly full: shaders are not cached on disk.\n", stderr);
}

} // namespace ShaderDiskCache
