#include "platform/DesktopEntryNames.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QStandardPaths>
#include <QStringList>

#include <utility>

namespace DesktopEntryNames {

namespace {

struct Read {
    QString name;
    QString wmClass;
    bool terminal = false;
};

// The keys of the [Desktop Entry] group that name the application.
Read readEntry(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QString locale = QLocale::system().name(); // e.g. de_DE
    const QString language = locale.section(QLatin1Char('_'), 0, 0);
    QString plain, forLanguage, forLocale, wmClass;
    bool terminal = false;
    bool inEntry = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inEntry || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (key == QLatin1String("Name"))
            plain = value;
        else if (!language.isEmpty() && key == QStringLiteral("Name[%1]").arg(language))
            forLanguage = value;
        else if (!locale.isEmpty() && key == QStringLiteral("Name[%1]").arg(locale))
            forLocale = value;
        else if (key == QLatin1String("StartupWMClass"))
            wmClass = value;
        else if (key == QLatin1String("Categories"))
            terminal = value.split(QLatin1Char(';')).contains(QLatin1String("TerminalEmulator"));
    }
    const QString best = !forLocale.isEmpty() ? forLocale : !forLanguage.isEmpty() ? forLanguage : plain;
    return {best, wmClass, terminal};
}

} // namespace

Catalog::Catalog()
{
    // Earlier folders win (the user's own files over the system's).
    for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
        const QDir dir(folder);
        for (const QString& n : dir.entryList({QStringLiteral("*.desktop")}, QDir::Files | QDir::Readable)) {
            const QString fileId = n.chopped(8).toLower();
            if (byId_.contains(fileId))
                continue;
            const Read e = readEntry(dir.filePath(n));
            byId_.insert(fileId, {e.name, e.terminal});
            if (!e.name.isEmpty() && !e.wmClass.isEmpty() && !byClass_.contains(e.wmClass.toLower()))
                byClass_.insert(e.wmClass.toLower(), {e.name, e.terminal});
        }
    }
}

const Catalog::Entry* Catalog::find(const QString& appId, const QString& wmClass) const
{
    const QString id = appId.toLower();
    const QString cls = wmClass.toLower();
    for (const auto& [table, key] : {std::pair {&byId_, id}, std::pair {&byClass_, id}, std::pair {&byClass_, cls}}) {
        const auto it = table->constFind(key);
        if (!key.isEmpty() && it != table->cend() && !it->name.isEmpty())
            return &*it;
    }
    return nullptr;
}

std::optional<QString> Catalog::name(const QString& appId, const QString& wmClass) const
{
    if (const Entry* e = find(appId, wmClass))
        return e->name;
    return std::nullopt;
}

std::optional<bool> Catalog::isTerminal(const QString& appId, const QString& wmClass) const
{
    if (const Entry* e = find(appId, wmClass))
        return e->terminal;
    return std::nullopt;
}

std::optional<QString> name(const QString& appId, const QString& wmClass)
{
    return Catalog().name(appId, wmClass);
}

std::optional<bool> isTerminal(const QString& appId, const QString& wmClass)
{
    return Catalog().isTerminal(appId, wmClass);
}

} // namespace DesktopEntryNames
