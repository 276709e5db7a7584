#include "llm/AppStyles.h"

#include "storage/DataFolder.h"
#include "storage/JsonFile.h"
#include "text/TextUtil.h"

#include <QJsonArray>
#include <QJsonObject>

namespace AppStyles {

namespace {

QList<AppStyleRule> rulesFrom(const QJsonArray& array)
{
    QList<AppStyleRule> rules;
    for (const QJsonValue& value : array) {
        if (!value.isObject())
            continue;
        const QJsonObject o = value.toObject();
        const QJsonValue id = o.value(QStringLiteral("bundleID"));
        const QJsonValue mode = o.value(QStringLiteral("mode"));
        if (!id.isString() || !mode.isString() || mode.toString().isEmpty())
            continue;
        const QString lower = TextUtil::toLower(id.toString());
        if (lower.isEmpty())
            continue;
        const QJsonValue name = o.value(QStringLiteral("appName"));
        rules.append({lower, name.isString() ? name.toString() : lower, mode.toString()});
    }
    return rules;
}

void save(const QList<AppStyleRule>& rules)
{
    QJsonArray array;
    for (const AppStyleRule& rule : rules) {
        array.append(QJsonObject{
            {QStringLiteral("bundleID"), rule.bundleID},
            {QStringLiteral("appName"), rule.appName},
            {QStringLiteral("mode"), rule.mode},
        });
    }
    if (JsonFile::keepBeforeDropping(path(), [](const QJsonArray& a) { return rulesFrom(a).size(); }))
        JsonFile::write(path(), array);
}

} // namespace

QString path()
{
    return DataFolder::file(QStringLiteral("app-styles.json"));
}

QList<AppStyleRule> load()
{
    return rulesFrom(JsonFile::readArray(path()).array);
}

std::optional<QString> mode(const std::optional<QString>& bundleID, const QList<AppStyleRule>& rules)
{
    if (!bundleID)
        return std::nullopt;
    const QString lower = TextUtil::toLower(*bundleID);
    if (lower.isEmpty())
        return std::nullopt;
    for (const AppStyleRule& rule : rules) {
        if (rule.bundleID == lower)
            return rule.mode;
    }
    return std::nullopt;
}

QList<AppStyleRule> set(const QString& bundleID, const QString& appName, const QString& mode)
{
    const QString lower = TextUtil::toLower(bundleID);
    if (lower.isEmpty() || mode.isEmpty())
        return load();
    QList<AppStyleRule> rules = load();
    const QString name = TextUtil::trimmed(appName);
    bool found = false;
    for (AppStyleRule& rule : rules) {
        if (rule.bundleID == lower) {
            rule.mode = mode;
            if (!name.isEmpty())
                rule.appName = name;
            found = true;
            break;
        }
    }
    if (!found)
        rules.append({lower, name.isEmpty() ? lower : name, mode});
    save(rules);
    return rules;
}

QList<AppStyleRule> remove(const QString& bundleID)
{
    const QString lower = TextUtil::toLower(bundleID);
    QList<AppStyleRule> rules = load();
    rules.removeIf([&](const AppStyleRule& rule) { return rule.bundleID == lower; });
    save(rules);
    return rules;
}

} // namespace AppStyles
