#include "llm/CleanupStyles.h"

#include "storage/Config.h"
#include "storage/DataFolder.h"
#include "storage/JsonFile.h"
#include "text/StyleLayout.h"
#include "text/TextUtil.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUuid>

namespace CleanupStyles {

namespace {

const QString customPrefix = QStringLiteral("custom:");

QString displayOfBuiltIn(const QString& mode)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("raw"), QStringLiteral("Raw")},
        {QStringLiteral("plain-transcript"), QStringLiteral("Minimal")},
        {QStringLiteral("polished-paragraph"), QStringLiteral("Polished")},
        {QStringLiteral("polished-bullets"), QStringLiteral("Polished + bullets")},
        {QStringLiteral("email"), QStringLiteral("Email")},
        {QStringLiteral("chat"), QStringLiteral("Chat message")},
        {QStringLiteral("one-line"), QStringLiteral("One line")},
        {QStringLiteral("time-entry"), QStringLiteral("Time entry")},
    };
    return names.value(mode);
}

QList<CleanupStyle> stylesFrom(const QJsonArray& array)
{
    QList<CleanupStyle> styles;
    for (const QJsonValue& value : array) {
        if (!value.isObject())
            continue;
        const QJsonObject o = value.toObject();
        const QJsonValue id = o.value(QStringLiteral("id"));
        const QJsonValue name = o.value(QStringLiteral("name"));
        const QJsonValue prompt = o.value(QStringLiteral("prompt"));
        if (!id.isString() || id.toString().isEmpty() || !name.isString() || !prompt.isString())
            continue;
        const QString trimmedName = TextUtil::trimmed(name.toString());
        if (trimmedName.isEmpty())
            continue;
        styles.append({id.toString(), trimmedName, prompt.toString()});
    }
    return styles;
}

// Writes the whole list; true when it reached the disk.
bool save(const QList<CleanupStyle>& styles)
{
    QJsonArray array;
    for (const CleanupStyle& s : styles) {
        array.append(QJsonObject{
            {QStringLiteral("id"), s.id},
            {QStringLiteral("name"), s.name},
            {QStringLiteral("prompt"), s.prompt},
        });
    }
    return JsonFile::keepBeforeDropping(path(), [](const QJsonArray& a) { return stylesFrom(a).size(); })
        && JsonFile::write(path(), array);
}

struct Added {
    QList<CleanupStyle> styles;
    std::optional<CleanupStyle> style;
    bool written = false;
};

Added addStyle(const QString& name, const QString& prompt)
{
    const QString trimmedName = TextUtil::trimmed(name);
    if (trimmedName.isEmpty())
        return {load(), std::nullopt, false};
    QList<CleanupStyle> styles = load();
    const CleanupStyle style{QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), trimmedName, prompt};
    styles.append(style);
    const bool written = save(styles);
    return {styles, style, written};
}

} // namespace

QString path()
{
    return DataFolder::file(QStringLiteral("styles.json"));
}

const QStringList& builtInModes()
{
    static const QStringList modes = [] {
        QStringList out{QStringLiteral("raw"), QStringLiteral("plain-transcript"),
            QStringLiteral("polished-paragraph"), QStringLiteral("polished-bullets")};
        for (const StyleLayout& layout : StyleLayout::allCases())
            out.append(layout.rawValue());
        out.append(QStringLiteral("time-entry"));
        return out;
    }();
    return modes;
}

QList<CleanupStyle> load()
{
    return stylesFrom(JsonFile::readArray(path()).array);
}

QList<CleanupStyle> add(const QString& name, const QString& prompt)
{
    return addStyle(name, prompt).styles;
}

QList<CleanupStyle> update(const QString& id, const QString& name, const QString& prompt)
{
    const QString trimmedName = TextUtil::trimmed(name);
    QList<CleanupStyle> styles = load();
    if (trimmedName.isEmpty())
        return styles;
    for (CleanupStyle& style : styles) {
        if (style.id == id) {
            style.name = trimmedName;
            style.prompt = prompt;
            save(styles);
            return styles;
        }
    }
    return styles;
}

QList<CleanupStyle> remove(const QString& id)
{
    QList<CleanupStyle> styles = load();
    styles.removeIf([&](const CleanupStyle& style) { return style.id == id; });
    save(styles);
    return styles;
}

std::optional<CleanupStyle> style(const QString& id)
{
    for (const CleanupStyle& s : load()) {
        if (s.id == id)
            return s;
    }
    return std::nullopt;
}

std::pair<QString, QString> resolve(const QString& mode, const QString& legacy)
{
    if (mode.startsWith(customPrefix)) {
        if (const auto found = style(mode.mid(customPrefix.size())))
            return {QStringLiteral("polished-paragraph"), found->prompt};
        return {QStringLiteral("polished-bullets"), QString()};
    }
    if (StyleLayout::fromRawValue(mode))
        return {QStringLiteral("polished-paragraph"), QString()};
    if (mode == QLatin1String("time-entry"))
        return {mode, QString()};
    return {mode, legacy};
}

QString displayName(const QString& mode)
{
    if (mode.startsWith(customPrefix)) {
        if (const auto found = style(mode.mid(customPrefix.size())))
            return found->name;
        return QStringLiteral("Custom (deleted)");
    }
    const QString name = displayOfBuiltIn(mode);
    return name.isEmpty() ? mode : name;
}

QList<Choice> pickable()
{
    QList<Choice> choices;
    for (const QString& mode : builtInModes())
        choices.append({mode, displayOfBuiltIn(mode)});
    for (const CleanupStyle& s : load())
        choices.append({customPrefix + s.id, s.name});
    return choices;
}

bool migrateLegacyPrompt()
{
    const QJsonObject settings = Config::raw();
    const QJsonValue legacy = settings.value(QStringLiteral("customCleanupPrompt"));
    if (!legacy.isString())
        return false;
    const QString text = TextUtil::trimmed(legacy.toString());
    if (text.isEmpty())
        return false;

    const Added added = addStyle(QStringLiteral("My instructions"), text);
    // The settings change only once the style is on disk; otherwise the next
    // start tries again and the instructions are not lost.
    if (!added.written || !added.style || !style(added.style->id))
        return false;
    if (settings.value(QStringLiteral("cleanupMode")) != QJsonValue(QStringLiteral("raw")))
        Config::set(QStringLiteral("cleanupMode"), customPrefix + added.style->id);
    Config::set(QStringLiteral("customCleanupPrompt"), QString());
    return true;
}

} // namespace CleanupStyles
