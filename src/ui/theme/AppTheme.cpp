#include "ui/theme/AppTheme.h"

#include <QCoreApplication>

namespace AppThemes {

namespace {

QColor rgb(int r, int g, int b) { return QColor(r, g, b); }

} // namespace

QList<AppTheme> allCases()
{
    return {AppTheme::ebonLight, AppTheme::ebonDark, AppTheme::ebonLightHC, AppTheme::ebonDarkHC};
}

QString rawValue(AppTheme theme)
{
    switch (theme) {
    case AppTheme::ebonLight: return QStringLiteral("ebonLight");
    case AppTheme::ebonDark: return QStringLiteral("ebonDark");
    case AppTheme::ebonLightHC: return QStringLiteral("ebonLightHC");
    case AppTheme::ebonDarkHC: return QStringLiteral("ebonDarkHC");
    }
    return {};
}

std::optional<AppTheme> fromRawValue(const QString& raw)
{
    for (AppTheme t : allCases())
        if (rawValue(t) == raw)
            return t;
    return std::nullopt;
}

QString displayName(AppTheme theme)
{
    switch (theme) {
    case AppTheme::ebonLight: return QCoreApplication::translate("AppTheme", "Ebon Light");
    case AppTheme::ebonDark: return QCoreApplication::translate("AppTheme", "Ebon Dark");
    case AppTheme::ebonLightHC: return QCoreApplication::translate("AppTheme", "Ebon Light · High Contrast");
    case AppTheme::ebonDarkHC: return QCoreApplication::translate("AppTheme", "Ebon Dark · High Contrast");
    }
    return {};
}

AppTheme highContrastVariant(AppTheme theme)
{
    switch (theme) {
    case AppTheme::ebonLight:
    case AppTheme::ebonLightHC: return AppTheme::ebonLightHC;
    case AppTheme::ebonDark:
    case AppTheme::ebonDarkHC: return AppTheme::ebonDarkHC;
    }
    return theme;
}

Palette palette(AppTheme theme)
{
    Palette p;
    const bool light = theme == AppTheme::ebonLight || theme == AppTheme::ebonLightHC;
    // Grounds, lines and the inks on fills are shared by a theme and its
    // high-contrast variant.
    if (light) {
        p.bg = rgb(245, 239, 228);
        p.side = rgb(234, 225, 208);
        p.card = rgb(234, 225, 208);
        p.cardHi = rgb(225, 214, 194);
        p.line = rgb(216, 205, 186);
        p.lineHi = rgb(139, 128, 103);
        p.ink = rgb(18, 35, 63);
        p.accentInk = rgb(245, 239, 228);
        p.plum = rgb(91, 58, 120);
        p.plumInk = rgb(245, 239, 228);
        p.scheme = Palette::Scheme::light;
    } else {
        p.bg = rgb(13, 27, 49);
        p.side = rgb(9, 20, 38);
        p.card = rgb(26, 44, 72);
        p.cardHi = rgb(34, 58, 92);
        p.line = rgb(36, 53, 79);
        p.lineHi = rgb(97, 117, 155);
        p.ink = rgb(245, 239, 228);
        p.accentInk = rgb(13, 27, 49);
        p.plumInk = rgb(13, 27, 49);
        p.scheme = Palette::Scheme::dark;
    }
    switch (theme) {
    case AppTheme::ebonLight:
        p.ink2 = rgb(74, 84, 104);
        p.ink3 = rgb(96, 83, 59);
        p.accent = rgb(148, 56, 0);
        p.live = rgb(165, 30, 24);
        p.green = rgb(40, 98, 63);
        p.warn = rgb(138, 91, 0);
        break;
    case AppTheme::ebonLightHC:
        // Body text and captions at 7:1 or more on every ground (WCAG AAA).
        p.ink2 = rgb(52, 61, 77);
        p.ink3 = rgb(73, 64, 50);
        p.accent = rgb(146, 52, 1);
        p.live = rgb(162, 34, 23);
        p.green = rgb(39, 96, 62);
        p.warn = rgb(122, 83, 16);
        break;
    case AppTheme::ebonDark:
        p.ink2 = rgb(169, 182, 201);
        p.ink3 = rgb(153, 167, 191);
        p.accent = rgb(243, 140, 74);
        p.plum = rgb(200, 158, 234);
        p.live = rgb(255, 125, 114);
        p.green = rgb(79, 201, 138);
        p.warn = rgb(240, 194, 90);
        break;
    case AppTheme::ebonDarkHC:
        // Body text and captions at 7:1 or more on every ground (WCAG AAA).
        p.ink2 = rgb(202, 211, 223);
        p.ink3 = rgb(194, 204, 217);
        p.accent = rgb(245, 164, 105);
        p.plum = rgb(203, 164, 236);
        p.live = rgb(255, 125, 117);
        p.green = rgb(95, 209, 153);
        p.warn = rgb(240, 194, 90);
        break;
    }
    // Key caps are read at 7:1 in the high-contrast themes, more than the
    // accent gives on its own tint.
    const bool highContrast = theme == AppTheme::ebonLightHC || theme == AppTheme::ebonDarkHC;
    p.keyInk = highContrast ? p.ink : p.accent;
    return p;
}

} // namespace AppThemes
