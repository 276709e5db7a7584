#include "ui/theme/BundledFonts.h"

#include <QDirIterator>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QRawFont>
#include <QGuiApplication>
#include <QHash>
#include <QMutex>

#include <cstdio>

namespace BundledFonts {

namespace {

// Whether the font database knows a family, remembered: asking goes through
// fontconfig's alias rules each time, and every text of the look asks.
// Forgotten whenever the application's fonts change.
bool hasFamily(const QString& family)
{
    static QMutex lock;
    static QHash<QString, bool> known;
    static bool watching = false;
    QMutexLocker locked(&lock);
    if (!watching && qGuiApp) {
        watching = true;
        QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, qGuiApp, [] {
            QMutexLocker again(&lock);
            known.clear();
        });
    }
    const auto found = known.constFind(family);
    if (found != known.cend())
        return found.value();
    locked.unlock();
    const bool has = QFontDatabase::hasFamily(family);
    locked.relock();
    known.insert(family, has);
    return has;
}

// The face `family` draws with at `weight`, by its font file's names. (The
// font's info gives back the weight asked for, whichever face draws it.)
QString drawnFace(const QString& family, int weight)
{
    QFont f(faceFor(family, weight));
    f.setWeight(QFont::Weight(weight));
    const QRawFont raw = QRawFont::fromFont(f);
    return raw.familyName() + QLatin1Char('/') + raw.styleName();
}

} // namespace

QString familyFor(const QString& family)
{
    // "Verdana" is a proprietary face; DejaVu Sans (from Bitstream Vera)
    // shares its wide, open humanist shapes.
    if (family == QLatin1String("Verdana"))
        return QStringLiteral("DejaVu Sans");
    return family;
}

QStringList families()
{
    return {familyFor(QStringLiteral("Space Grotesk")), familyFor(QStringLiteral("Atkinson Hyperlegible Next")),
            familyFor(QStringLiteral("Lexend")), familyFor(QStringLiteral("IBM Plex Sans")),
            familyFor(QStringLiteral("Public Sans")), familyFor(QStringLiteral("Verdana")),
            familyFor(QStringLiteral("JetBrains Mono"))};
}

QString faceFor(const QString& family, int weight)
{
    const char* face = nullptr;
    if (weight >= QFont::Medium && weight < QFont::DemiBold)
        face = " Medium";
    else if (weight >= QFont::DemiBold && weight < QFont::Bold)
        face = " SemiBold";
    if (!face)
        return family;
    const QString named = family + QLatin1String(face);
    return hasFamily(named) ? named : family;
}

int heavier(const QString& family, int weight, int (*step)(int))
{
    static QHash<QString, int> known;
    static bool watching = false;
    if (!watching && qGuiApp) {
        watching = true;
        QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, qGuiApp, [] { known.clear(); });
    }
    const QString key = family + QLatin1Char('/') + QString::number(weight);
    if (const auto found = known.constFind(key); found != known.cend())
        return found.value();
    // The next weight up that another, heavier face draws.
    const QString base = drawnFace(family, weight);
    int asked = step(weight);
    while (drawnFace(family, asked) == base) {
        const int next = step(asked);
        if (next == asked) {
            asked = step(weight);
            break;
        }
        asked = next;
    }
    known.insert(key, asked);
    return asked;
}

QStringList registerAll()
{
    static QStringList missing = [] {
        QDirIterator it(QStringLiteral(":/fonts"),
                        {QStringLiteral("*.ttf"), QStringLiteral("*.otf"), QStringLiteral("*.woff")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            if (QFontDatabase::addApplicationFont(file) < 0)
                std::fprintf(stderr, "[Vocelle] Font file %s could not be registered.\n", qPrintable(file));
        }
        QStringList absent;
        const QStringList known = QFontDatabase::families();
        for (const QString& family : families()) {
            if (known.contains(family, Qt::CaseInsensitive))
                continue;
            absent << family;
            const QFontInfo fallback{QFont(family)};
            std::fprintf(stderr, "[Vocelle] Font family \"%s\" is not available; text falls back to \"%s\".\n",
                         qPrintable(family), qPrintable(fallback.family()));
        }
        return absent;
    }();
    return missing;
}

} // namespace BundledFonts
