#include "vocabulary/TrainingLog.h"

#include "platform/FileManager.h"
#include "storage/DataFolder.h"
#include "storage/JsonFile.h"
#include "text/TextUtil.h"
#include "vocabulary/Vocabulary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QStringDecoder>
#include <QUuid>

#include <algorithm>
#include <charconv>

#include <fcntl.h>
#include <unistd.h>

namespace TrainingLog {

namespace {

// The log's objects, one per readable line; nullopt when there is no log.
std::optional<QStringList> lines()
{
    QFile f(logPath());
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = f.readAll();
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text.split(u'\n', Qt::SkipEmptyParts);
}

QList<QJsonObject> objects()
{
    QList<QJsonObject> out;
    const auto all = lines();
    if (!all)
        return out;
    for (const QString& line : *all) {
        QJsonParseError error {};
        const QJsonDocument doc = QJsonDocument::fromJson(line.toUtf8(), &error);
        if (error.error == QJsonParseError::NoError && doc.isObject())
            out.append(doc.object());
    }
    return out;
}

qint64 integer(const QJsonObject& o, const char* key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isDouble() ? qint64(v.toDouble()) : 0;
}

bool plainName(const QString& id)
{
    return !id.isEmpty() && !id.contains(u'/') && !id.startsWith(u'.') && !id.contains(QChar(0));
}

} // namespace

QString logPath()
{
    return DataFolder::file(QStringLiteral("training_log.jsonl"));
}

QString audioFolder()
{
    return DataFolder::file(QStringLiteral("audio"));
}

QString EditCorrection::id() const
{
    return decimalText(at) + u'-' + to;
}

QString decimalText(double value)
{
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec != std::errc())
        return QString::number(value);
    QString text = QString::fromLatin1(buffer, end - buffer);
    if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u'n') && !text.contains(u'i'))
        text += QStringLiteral(".0");
    return text;
}

bool write(const QJsonObject& record)
{
    // Sorted keys come with QJsonObject; slashes only ever occur in strings.
    QByteArray line = QJsonDocument(record).toJson(QJsonDocument::Compact);
    line.replace("/", "\\/");
    line += '\n';
    // Appended, never rewritten: a failed write leaves the log as it was.
    return DataFolder::ensure() && JsonFile::appendLine(logPath(), line, false);
}

bool holds(const QJsonObject& record)
{
    const QList<QJsonObject> all = objects();
    return std::find(all.begin(), all.end(), record) != all.end();
}

void writeCorrection(const QString& id, double at, const QString& raw, const QString& from, const QString& to,
                     bool keepText)
{
    write(QJsonObject {
        {QStringLiteral("id"), id.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() : id},
        {QStringLiteral("at"), at},
        {QStringLiteral("event"), QStringLiteral("correction")},
        {QStringLiteral("raw"), keepText ? raw : QString()},
        {QStringLiteral("from"), from},
        {QStringLiteral("to"), to},
    });
}

std::optional<QString> retainAudio(const QString& file, const QString& id, bool keep)
{
    // The id names a file in the audio folder, never a path of its own.
    if (keep && plainName(id) && DataFolder::ensure()) {
        const QString suffix = QFileInfo(file).suffix();
        const QString name = id + u'.' + (suffix.isEmpty() ? QStringLiteral("caf") : suffix);
        const QString folder = audioFolder();
        if (DataFolder::ensurePrivate(folder).isEmpty() && QFile::rename(file, folder + u'/' + name))
            return QStringLiteral("audio/") + name;
    }
    QFile::remove(file);
    return std::nullopt;
}

QList<EditCorrection> corrections()
{
    QList<EditCorrection> out;
    for (const QJsonObject& o : objects()) {
        if (o.value(QLatin1String("event")).toString() != QLatin1String("correction"))
            continue;
        out.append({o.value(QLatin1String("at")).toDouble(0), o.value(QLatin1String("raw")).toString(),
                    o.value(QLatin1String("from")).toString(), o.value(QLatin1String("to")).toString()});
    }
    std::stable_sort(out.begin(), out.end(), [](const EditCorrection& a, const EditCorrection& b) { return a.at > b.at; });
    return out;
}

QList<DictationLog> dictationRecords()
{
    QList<DictationLog> out;
    for (const QJsonObject& o : objects()) {
        if (o.isEmpty() || o.contains(QLatin1String("event")) || !o.contains(QLatin1String("final")))
            continue;
        out.append({o.value(QLatin1String("at")).toDouble(0), o.value(QLatin1String("model")).toString(),
                    o.value(QLatin1String("cleanupMode")).toString(), integer(o, "transcribeMs"),
                    integer(o, "cleanupMs"), o.value(QLatin1String("guarded")).toBool(false)});
    }
    return out;
}

QList<CorrectionCount> topCorrections(int count)
{
    QList<CorrectionCount> groups;
    QHash<QString, qsizetype> index;
    for (const EditCorrection& c : corrections()) {
        if (c.from.isEmpty() || c.to.isEmpty())
            continue;
        const auto span = Vocabulary::correctionSpan(c.from, c.to);
        if (!span || span->term.isEmpty() || span->variant.isEmpty())
            continue;
        const QString key = TextUtil::toLower(span->variant) + QStringLiteral("\u2192") + TextUtil::toLower(span->term);
        const auto it = index.constFind(key);
        if (it == index.constEnd()) {
            index.insert(key, groups.size());
            groups.append({span->variant, span->term, 1});
        } else {
            ++groups[*it].count;
        }
    }
    std::stable_sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) { return a.count > b.count; });
    return groups.mid(0, std::max(0, count));
}

int sampleCount()
{
    const auto all = lines();
    return all ? int(all->size()) : 0;
}

qint64 audioBytes()
{
    qint64 total = 0;
    const QDir folder(audioFolder());
    if (!folder.exists())
        return 0;
    for (const QFileInfo& info : folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        total += info.size();
    return total;
}

void clear()
{
    QFile::remove(logPath());
    QDir(audioFolder()).removeRecursively();
}

void reveal()
{
    FileManager::reveal(QFile::exists(logPath()) ? logPath() : DataFolder::path());
}

} // namespace TrainingLog
