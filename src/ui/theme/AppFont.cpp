#include "ui/theme/AppFont.h"

#include "ui/theme/BundledFonts.h"

#include <QCoreApplication>

namespace AppFonts {

QList<AppFont> allCases()
{
    return {AppFont::spaceGrotesk, AppFont::atkinson, AppFont::lexend,
            AppFont::ibmPlexSans, AppFont::publicSans, AppFont::verdana};
}

QString rawValue(AppFont font)
{
    switch (font) {
    case AppFont::spaceGrotesk: return QStringLiteral("spaceGrotesk");
    case AppFont::atkinson: return QStringLiteral("atkinson");
    case AppFont::lexend: return QStringLiteral("lexend");
    case AppFont::ibmPlexSans: return QStringLiteral("ibmPlexSans");
    case AppFont::publicSans: return QStringLiteral("publicSans");
    case AppFont::verdana: return QStringLiteral("verdana");
    }
    return {};
}

std::optional<AppFont> fromRawValue(const QString& raw)
{
    for (AppFont f : allCases())
        if (rawValue(f) == raw)
            return f;
    return std::nullopt;
}

QString familyName(AppFont font)
{
    QString asked;
    switch (font) {
    case AppFont::spaceGrotesk: asked = QStringLiteral("Space Grotesk"); break;
    case AppFont::atkinson: asked = QStringLiteral("Atkinson Hyperlegible Next"); break;
    case AppFont::lexend: asked = QStringLiteral("Lexend"); break;
    case AppFont::ibmPlexSans: asked = QStringLiteral("IBM Plex Sans"); break;
    case AppFont::publicSans: asked = QStringLiteral("Public Sans"); break;
    case AppFont::verdana: asked = QStringLiteral("Verdana"); break;
    }
    return BundledFonts::familyFor(asked);
}

QString displayName(AppFont font)
{
    switch (font) {
    case AppFont::spaceGrotesk: return QCoreApplication::translate("AppFont", "Space Grotesk");
    case AppFont::atkinson: return QCoreApplication::translate("AppFont", "Atkinson Hyperlegible");
    case AppFont::lexend: return QCoreApplication::translate("AppFont", "Lexend");
    case AppFont::ibmPlexSans: return QCoreApplication::translate("AppFont", "IBM Plex Sans");
    case AppFont::publicSans: return QCoreApplication::translate("AppFont", "Public Sans");
    case AppFont::verdana: return QCoreApplication::translate("AppFont", "Verdana");
    }
    return {};
}

QString monoFamily()
{
    return BundledFonts::familyFor(QStringLiteral("JetBrains Mono"));
}

} // namespace AppFonts
