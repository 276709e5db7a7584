#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// The keyboard layout the user types with now, where the desktop tells it:
// GNOME's current input source (from its settings), KDE's current layout
// (from KWin on the session bus). A key pressed by its symbol through the
// desktop's remote desktop session is looked for in that layout only.
namespace ActiveKeyboardLayout {

// An XKB layout and variant ("us" and "intl"; the variant may be empty).
struct Layout {
    QString layout;
    QString variant;
    bool operator==(const Layout&) const = default;
};

// The desktop's current layout; none where it cannot be told (another
// desktop, an input method's source, nothing set).
std::optional<Layout> current();

// GNOME's current source among its sources (type and id pairs such as
// ("xkb", "us+intl")): the most recently used one that is still a source,
// else the first source; none when there is none or it is not an XKB
// layout.
std::optional<Layout> gnomeCurrent(const QList<QPair<QString, QString>>& sources,
                                   const QList<QPair<QString, QString>>& mostRecentlyUsed);

} // namespace ActiveKeyboardLayout
