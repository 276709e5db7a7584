#pragma once

#include <QList>
#include <QString>
#include <optional>

// The interface typefaces, in picker order.
enum class AppFont { spaceGrotesk, atkinson, lexend, ibmPlexSans, publicSans, verdana };

namespace AppFonts {

QList<AppFont> allCases();
QString rawValue(AppFont font);
std::optional<AppFont> fromRawValue(const QString& raw);
// The family the interface font asks for.
QString familyName(AppFont font);
QString displayName(AppFont font);
// The monospaced family; not a choice.
QString monoFamily();

} // namespace AppFonts
