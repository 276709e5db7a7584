#include "text/Snippets.h"

#include "storage/DataFolder.h"
#include "storage/JsonFile.h"
#include "text/Regex.h"
#include "text/TextUtil.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

namespace Snippets {

namespace {

QString storePath()
{
    return DataFolder::file(QStringLiteral("snippets.json"));
}

QList<Snippet> snippetsFrom(const QJsonArray& array)
{
    QList<Snippet> list;
    for (const QJsonValue& value : array) {
        const QJsonObject object = value.toObject();
        const QJsonValue trigger = object.value(QLatin1String("trigger"));
        const QJsonValue expansion = object.value(QLatin1String("expansion"));
        if (!trigger.isString() || !expansion.isString())
            continue;
        const QString trimmed = TextUtil::trimmed(trigger.toString());
        if (trimmed.isEmpty())
            continue;
        list.append({ trimmed, expansion.toString() });
    }
    return list;
}

} // namespace

QList<Snippet> load()
{
    const QString path = storePath();
    const JsonFile::ArrayResult file = JsonFile::readArray(path);
    QList<Snippet> list;
    if (file.status != JsonFile::ReadStatus::Ok)
        return list;
    for (const QJsonValue& value : file.array) {
        if (!value.isObject()) {
            // Not a snippet list: keep the file from being overwritten.
            JsonFile::moveAside(path);
            return {};
        }
    }
    return snippetsFrom(file.array);
}

void save(const QList<Snippet>& list)
{
    QJsonArray array;
    for (const Snippet& snippet : list) {
        array.append(QJsonObject {
            { QStringLiteral("trigger"), snippet.trigger },
            { QStringLiteral("expansion"), snippet.expansion },
        });
    }
    if (JsonFile::keepBeforeDropping(storePath(), [](const QJsonArray& a) { return snippetsFrom(a).size(); }))
        JsonFile::write(storePath(), array);
}

QList<Snippet> add(const QString& trigger, const QString& expansion)
{
    const QString trimmed = TextUtil::trimmed(trigger);
    if (trimmed.isEmpty())
        return load();
    QList<Snippet> list = load();
    const QString id = TextUtil::toLower(trimmed);
    list.removeIf([&](const Snippet& s) { return s.id() == id; });
    list.append({ trimmed, expansion });
    save(list);
    return list;
}

QList<Snippet> remove(const QString& trigger)
{
    QList<Snippet> list = load();
    const QString id = TextUtil::toLower(TextUtil::trimmed(trigger));
    list.removeIf([&](const Snippet& s) { return s.id() == id; });
    save(list);
    return list;
}

QString expand(const QString& text, const QList<Snippet>& snippets)
{
    if (snippets.isEmpty() || text.isEmpty())
        return text;
    QList<Snippet> ordered = snippets;
    std::stable_sort(ordered.begin(), ordered.end(), [](const Snippet& a, const Snippet& b) {
        return TextUtil::graphemeCount(a.trigger) > TextUtil::graphemeCount(b.trigger);
    });

    QString current = text;
    for (const Snippet& snippet : ordered) {
        const QString trigger = TextUtil::trimmed(snippet.trigger);
        if (trigger.isEmpty())
            continue;
        const auto regex = Regex::compile(
            QStringLiteral("\\b") + Regex::escape(trigger) + QStringLiteral("\\b"), Regex::CaseInsensitive);
        if (!regex)
            continue;
        // Taken literally: no "$1" or backslash processing.
        current = Regex::replaceEach(current, regex->matchAll(current),
            [&](const RegexMatch&) { return std::optional<QString>(snippet.expansion); });
    }
    return current;
}

} // namespace Snippets
