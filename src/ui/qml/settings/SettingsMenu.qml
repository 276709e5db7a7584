import QtQuick
import QtQuick.Controls
import Vocelle

// A pop-up menu of a settings page, in the theme's colours like the
// drop-down lists: the card behind, ink for the entries, the hovered or
// keyboard-chosen entry on a raised line; never cut short.
Menu {
    id: menu
    // As wide as its longest entry at any text size; the margins keep it
    // inside the window.
    width: {
        let widest = implicitWidth
        for (let i = 0; i < count; ++i) {
            const entry = itemAt(i)
            if (entry)
                widest = Math.max(widest, entry.implicitWidth + leftPadding + rightPadding)
        }
        return widest
    }
    margins: 8
    palette.window: ThemeManager.palette.cardHi
    palette.windowText: ThemeManager.palette.ink
    palette.dark: ThemeManager.palette.line
    palette.mid: ThemeManager.palette.line
    palette.light: ThemeManager.palette.lineHi
    palette.midlight: ThemeManager.palette.line
    palette.highlight: ThemeManager.palette.accent
    palette.highlightedText: ThemeManager.palette.accentInk
}
