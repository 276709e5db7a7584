import QtQuick
import Vocelle

// The card behind a first-run choice: tinted with the accent while
// `selected`, a plain card otherwise, ringed while the keyboard is on it.
Rectangle {
    property bool selected: false
    property bool hovered: false
    property bool ringed: false
    radius: 10
    color: selected
           ? ThemeManager.alpha(ThemeManager.palette.accent, ThemeManager.palette.dark ? 0.16 : 0.14)
           : hovered ? ThemeManager.palette.cardHi : ThemeManager.palette.card
    border.width: ringed ? 2 : 1
    border.color: ringed ? ThemeManager.palette.ink
                         : selected ? ThemeManager.alpha(ThemeManager.palette.accent, 0.4) : ThemeManager.palette.line
}
