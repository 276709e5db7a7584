#include "platform/DesktopEntryNames.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QStandardPaths>
#include <QStringList>

namespace DesktopEntryNames {

namespace {

struct Entry {
    QString name;
    QString wmClass;
};

// The keys of the [Desktop Entry] group that name the application.
Entry readEntry(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QString locale = QLocale::system().name(); // e.g. de_DE
    const QString language = locale.section(QLatin1Char('_'), 0, 0);
    QString plain, forLanguage, forLocale, wmClass;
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
    }
    const QString best = !forLocale.isEmpty() ? forLocale : !forLanguage.isEmpty() ? forLanguage : plain;
    return {best, wmClass};
}

} // namespace

std::optional<QString> name(const QString& appId, const QString& wmClass)
{
    const QString id = appId.toLower();
    const QString cls = wmClass.toLower();
    if (id.isEmpty() && cls.isEmpty())
        return std::nullopt;
    // Earlier folders win (the user's own files over the system's).
    QStringList files;
    QStringList seen;
    for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
        const QStringList names = QDir(folder).entryList({QStringLiteral("*.desktop")}, QDir::Files | QDir::Readable);
        for (const QString& n : names) {
            const QString fileId = n.chopped(8).toLower();
            if (seen.contains(fileId))
                continue;
            seen.append(fileId);
            files.append(QDir(folder).filePath(n));
            if (fileId == id) {
                const Entry e = readEntry(files.last());
                if (!e.name.isEmpty())
                    return e.name;
            }
        }
    }
    for (const QString& path : files) {
        const Entry e = readEntry(path);
        if (e.name.isEmpty() || e.wmClass.isEmpty())
            continue;
        const QString c = e.wmClass.toLower();
        if (c == id || (!cls.isEmpty() && c == cls))
            return e.name;
    }
    return std::nullopt;
}

} // namespace DesktopEntryNames
