#include "audio/QuietUndo.h"

#include "storage/DataFolder.h"
#include "storage/JsonFile.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <mutex>

#include <unistd.h>

namespace QuietUndo {

namespace {

std::mutex g_mutex;

// The start time of a process in clock ticks since boot; empty when it is
// not running.
QByteArray startTime(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray stat = f.readAll();
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return {};
    // Fields after the command name start with field 3; the start time is field 22.
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    return fields.size() > 19 ? fields[19] : QByteArray();
}

QString ownKey()
{
    static const QString key = QStringLiteral("%1:%2").arg(::getpid()).arg(QString::fromLatin1(startTime(::getpid())));
    return key;
}

bool running(const QString& owner)
{
    const qsizetype colon = owner.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        return false;
    bool ok = false;
    const qint64 pid = owner.left(colon).toLongLong(&ok);
    if (!ok || pid <= 0)
        return false;
    const QByteArray started = startTime(pid);
    return !started.isEmpty() && QString::fromLatin1(started) == owner.mid(colon + 1);
}

QJsonObject load()
{
    return JsonFile::readObject(path()).object;
}

bool store(const QJsonObject& all)
{
    if (all.isEmpty())
        return !QFile::exists(path()) || QFile::remove(path());
    return JsonFile::write(path(), all);
}

// Changes this process's entry and writes the file.
template<class Change>
bool edit(Change change)
{
    QJsonObject all = load();
    QJsonObject mine = all.value(ownKey()).toObject();
    change(mine);
    if (mine.value(QStringLiteral("duck")).isObject() || !mine.value(QStringLiteral("muted")).toArray().isEmpty())
        all.insert(ownKey(), mine);
    else
        all.remove(ownKey());
    return store(all);
}

QJsonObject streamJson(quint32 muting, const AppAudioMuting::Stream& s)
{
    return QJsonObject {
        { QStringLiteral("muting"), double(muting) },
        { QStringLiteral("stream"), double(s.index) },
        { QStringLiteral("pid"), double(s.pid) },
        { QStringLiteral("restoreKey"), s.restoreKey },
    };
}

} // namespace

QString path()
{
    return DataFolder::file(QStringLiteral("quiet-undo.json"));
}

bool saveDuck(const Duck& duck)
{
    std::lock_guard guard(g_mutex);
    return edit([&](QJsonObject& mine) {
        mine.insert(QStringLiteral("duck"),
                    QJsonObject {
                        { QStringLiteral("output"), duck.output },
                        { QStringLiteral("volume"), double(duck.volume) },
                        { QStringLiteral("ducked"), double(duck.ducked) },
                    });
    });
}

bool hasDuck()
{
    std::lock_guard guard(g_mutex);
    if (!QFile::exists(path()))
        return false;
    return load().value(ownKey()).toObject().value(QStringLiteral("duck")).isObject();
}

void clearDuck()
{
    std::lock_guard guard(g_mutex);
    if (QFile::exists(path()))
        edit([](QJsonObject& mine) { mine.remove(QStringLiteral("duck")); });
}

void outputVolumeWritten(const QString& output, float volume, float top)
{
    std::lock_guard guard(g_mutex);
    const QJsonObject duck = load().value(ownKey()).toObject().value(QStringLiteral("duck")).toObject();
    if (duck.isEmpty() || duck.value(QStringLiteral("output")).toString() != output)
        return;
    // As the write clamps it.
    const double saved = std::clamp(duck.value(QStringLiteral("volume")).toDouble(), 0.0, double(top));
    if (std::abs(saved - double(volume)) > 1e-6)
        return;
    edit([](QJsonObject& mine) { mine.remove(QStringLiteral("duck")); });
}

bool addMuted(quint32 muting, const AppAudioMuting::Stream& stream)
{
    std::lock_guard guard(g_mutex);
    return edit([&](QJsonObject& mine) {
        QJsonArray muted = mine.value(QStringLiteral("muted")).toArray();
        muted.append(streamJson(muting, stream));
        mine.insert(QStringLiteral("muted"), muted);
    });
}

void endMuting(quint32 muting)
{
    std::lock_guard guard(g_mutex);
    if (!QFile::exists(path()))
        return;
    edit([&](QJsonObject& mine) {
        QJsonArray kept;
        for (const QJsonValue& v : mine.value(QStringLiteral("muted")).toArray()) {
            if (quint32(v.toObject().value(QStringLiteral("muting")).toDouble()) != muting)
                kept.append(v);
        }
        mine.insert(QStringLiteral("muted"), kept);
    });
}

std::vector<Leftover> leftovers()
{
    std::lock_guard guard(g_mutex);
    std::vector<Leftover> result;
    if (!QFile::exists(path()))
        return result;
    const QJsonObject all = load();
    for (auto it = all.begin(); it != all.end(); ++it) {
        if (it.key() == ownKey() || running(it.key()))
            continue;
        const QJsonObject entry = it.value().toObject();
        Leftover left;
        left.owner = it.key();
        const QJsonObject duck = entry.value(QStringLiteral("duck")).toObject();
        const double volume = duck.value(QStringLiteral("volume")).toDouble(-1);
        const double ducked = duck.value(QStringLiteral("ducked")).toDouble(-1);
        if (!duck.isEmpty() && std::isfinite(volume) && volume > 0 && ducked >= 0 && ducked < volume)
            left.duck = Duck {duck.value(QStringLiteral("output")).toString(), float(volume), float(ducked)};
        for (const QJsonValue& v : entry.value(QStringLiteral("muted")).toArray()) {
            const QJsonObject s = v.toObject();
            left.muted.push_back(AppAudioMuting::Stream {
                quint32(s.value(QStringLiteral("stream")).toDouble()),
                qint64(s.value(QStringLiteral("pid")).toDouble()),
                s.value(QStringLiteral("restoreKey")).toString(),
            });
        }
        result.push_back(std::move(left));
    }
    return result;
}

void forget(const QString& owner)
{
    std::lock_guard guard(g_mutex);
    QJsonObject all = load();
    all.remove(owner);
    store(all);
}

} // namespace QuietUndo
