#pragma once

#include "ui/theme/Palette.h"

#include <QList>
#include <QString>
#include <optional>

// The four themes, in picker order.
enum class AppTheme { ebonLight, ebonDark, ebonLightHC, ebonDarkHC };

namespace AppThemes {

QList<AppTheme> allCases();
QString rawValue(AppTheme theme);
std::optional<AppTheme> fromRawValue(const QString& raw);
QString displayName(AppTheme theme);
// The variant shown while the desktop asks for increased contrast.
AppTheme highContrastVariant(AppTheme theme);
Palette palette(AppTheme theme);

} // namespace AppThemes
