#include "platform/ShaderDiskCache.h"

#include <QHash>

#include <gtest/gtest.h>

// Which shader caches are left off the disk: each where its own folder is
// short of room, and none the user has switched on or off.
TEST(ShaderDiskCache, LeftOffWhereItsFolderIsShortOfRoom)
{
    constexpr qint64 mib = qint64(1) << 20;
    const QByteArrayList driverOff {"MESA_SHADER_CACHE_DISABLE", "MESA_GLSL_CACHE_DISABLE"};
    const QByteArrayList toolkitOff {"QT_DISABLE_SHADER_DISK_CACHE"};
    const QByteArrayList bothOff = driverOff + toolkitOff;
    const struct {
        const char* name;
        QHash<QByteArray, QString> environment;
        QHash<QString, qint64> room; // by folder, for what is under it
        QByteArrayList set;
    } cases[] = {
        {"room everywhere", {}, {{"/home/u", 10'000 * mib}}, {}},
        {"home's cache full", {}, {{"/home/u", 1 * mib}}, bothOff},
        {"just enough room", {}, {{"/home/u", 64 * mib}}, {}},
        {"just too little room", {}, {{"/home/u", 64 * mib - 1}}, bothOff},
        {"the cache folder set apart is full", {{"XDG_CACHE_HOME", "/cache"}},
         {{"/home/u", 10'000 * mib}, {"/cache", 0}}, bothOff},
        {"a cache folder set apart has room", {{"XDG_CACHE_HOME", "/cache"}},
         {{"/home/u", 0}, {"/cache", 10'000 * mib}}, {}},
        {"a relative cache folder is not used", {{"XDG_CACHE_HOME", "cache"}}, {{"/home/u", 0}}, bothOff},
        {"the driver's own folder has room", {{"MESA_SHADER_CACHE_DIR", "/shaders"}},
         {{"/home/u", 0}, {"/shaders", 10'000 * mib}}, toolkitOff},
        {"the driver's own folder is full", {{"MESA_SHADER_CACHE_DIR", "/shaders"}},
         {{"/home/u", 10'000 * mib}, {"/shaders", 0}}, driverOff},
        {"the user switched the driver's on", {{"MESA_SHADER_CACHE_DISABLE", "false"}}, {{"/home/u", 0}}, toolkitOff},
        {"the user switched the toolkit's off", {{"QT_DISABLE_SHADER_DISK_CACHE", "1"}}, {{"/home/u", 0}}, driverOff},
        {"room unknown", {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QHash<QByteArray, QString> environment = c.environment;
        environment.insert("HOME", QStringLiteral("/home/u"));
        const ShaderDiskCache::Decision d = ShaderDiskCache::decide(
            [&](const char* name) { return environment.value(name); },
            [&](const QString& folder) -> std::optional<qint64> {
                for (auto it = c.room.cbegin(); it != c.room.cend(); ++it) {
                    if (folder == it.key() || folder.startsWith(it.key() + u'/'))
                        return it.value();
                }
                return std::nullopt;
            });
        QByteArrayList set;
        for (const auto& [name, value] : d.environment) {
            set.append(name);
            EXPECT_FALSE(value.isEmpty());
        }
        EXPECT_EQ(set, c.set);
        EXPECT_EQ(d.toolkitCacheOff, c.set.contains("QT_DISABLE_SHADER_DISK_CACHE"));
    }
}
