#include "insertion/SecureInput.h"

#include "platform/PlatformWording.h"

#include <QLocale>

namespace SecureInput {

std::optional<QString> holder()
{
    return std::nullopt;
}

std::optional<QString> message(const std::optional<QString>& holder, const QStringList& shortcuts)
{
    if (!holder || shortcuts.isEmpty())
        return std::nullopt;
    const bool unknown = *holder == QLatin1String("another app");
    const QString names = QLocale().createSeparatedList(shortcuts);
    const QString subject = unknown ? QStringLiteral("Another app") : *holder;
    const QString advice = unknown ? QStringLiteral("Quit the app that has a password field open")
                                   : QStringLiteral("Quit ") + *holder + QStringLiteral(" (or finish typing in its password field)");
    const QString noun = shortcuts.size() == 1 ? QStringLiteral("shortcut is") : QStringLiteral("shortcuts are");
    return subject + QStringLiteral(" has secure keyboard input switched on, so the ") + names + QStringLiteral(" ")
        + noun + QStringLiteral(" blocked right now. ") + advice
        + QString::fromUtf8(PlatformWording::secureInputAdvice);
}

} // namespace SecureInput
