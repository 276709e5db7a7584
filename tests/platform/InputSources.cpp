#include "platform/InputSources.h"

#include <QDir>
#include <QFile>

QString InputSources::name() const
{
    if (layouts.size() == 1)
        return plain() ? layouts.first() : layouts.first() + QStringLiteral(" alone");
    return layouts.value(current) + QStringLiteral(" among ") + layouts.join(QLatin1Char(','));
}

QByteArray InputSources::keyfileGroup() const
{
    QStringList sources;
    QStringList used;
    for (const QString& layout : layouts)
        sources.append(QStringLiteral("('xkb', '%1')").arg(layout));
    used.append(sources.value(current));
    for (qsizetype i = 0; i < sources.size(); ++i) {
        if (i != current)
            used.append(sources.at(i));
    }
    return QStringLiteral("[org/gnome/desktop/input-sources]\nsources=[%1]\nmru-sources=[%2]\n")
        .arg(sources.join(QStringLiteral(", ")), used.join(QStringLiteral(", ")))
        .toUtf8();
}

bool InputSources::writeMutterKeymap(const QString& configHome) const
{
    if (plain())
        return true;
    const QDir symbols(configHome + QStringLiteral("/xkb/symbols"));
    if (!QDir().mkpath(symbols.path()))
        return false;
    // The system's "us" under a name of its own: the "us" here is ours.
    QFile::remove(symbols.filePath(QStringLiteral("system_us")));
    if (!QFile::copy(QStringLiteral("/usr/share/X11/xkb/symbols/us"), symbols.filePath(QStringLiteral("system_us"))))
        return false;
    const auto named = [](const QString& layout) {
        return layout == QLatin1String("us") ? QStringLiteral("system_us") : layout;
    };
    QStringList groups {named(layouts.value(current))};
    for (qsizetype i = 0; i < layouts.size(); ++i) {
        if (i != current)
            groups.append(named(layouts.at(i)) + QStringLiteral(":%1").arg(groups.size() + 1));
    }
    groups.append(QStringLiteral("system_us:%1").arg(groups.size() + 1));
    QFile file(symbols.filePath(QStringLiteral("us")));
    return file.open(QIODevice::WriteOnly)
        && file.write(QStringLiteral("default partial alphanumeric_keys modifier_keys\n"
                                     "xkb_symbols \"basic\" {\n    include \"%1\"\n};\n")
                          .arg(groups.join(QLatin1Char('+')))
                          .toUtf8())
            > 0;
}
