import QtQuick
import Vocelle

// Text in the look: the interface font and the reader's extra line spacing.
// Set `font` with ThemeManager.typography.display() or ThemeManager.typography.mono().
// A screen reader reads it like any text on show (rich text sets a plain
// Accessible.name of its own).
Text {
    color: ThemeManager.palette.ink
    font: ThemeManager.typography.display(13, Font.Normal)
    lineHeightMode: ThemeManager.comfort.lineSpacing > 0 ? Text.FixedHeight : Text.ProportionalHeight
    lineHeight: ThemeManager.comfort.lineSpacing > 0 ? ThemeManager.typography.lineHeight(font) : 1.0
    textFormat: Text.PlainText
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
