#pragma once

#include <QHash>
#include <QString>

#include <optional>

// The names applications give themselves in their desktop files
// (applications/*.desktop under the XDG data folders).
namespace DesktopEntryNames {

// The desktop files as they are now, read once: look several applications
// up with one catalogue.
class Catalog {
public:
    Catalog();

    // The localized Name of the desktop file whose id equals `appId` (letter
    // case aside), else of the one whose StartupWMClass equals `appId` or
    // `wmClass`; none when no such file names the application.
    std::optional<QString> name(const QString& appId, const QString& wmClass = QString()) const;
    // Whether the desktop file of the application (found as above) says it
    // is a terminal emulator (its Categories); none when no desktop file
    // names the application.
    std::optional<bool> isTerminal(const QString& appId, const QString& wmClass = QString()) const;

private:
    struct Entry {
        QString name;
        bool terminal = false;
    };
    const Entry* find(const QString& appId, const QString& wmClass) const;

    QHash<QString, Entry> byId_;      // lower-cased file id
    QHash<QString, Entry> byClass_;   // lower-cased StartupWMClass
};

// One look-up with a fresh catalogue.
std::optional<QString> name(const QString& appId, const QString& wmClass = QString());
std::optional<bool> isTerminal(const QString& appId, const QString& wmClass = QString());

} // namespace DesktopEntryNames
