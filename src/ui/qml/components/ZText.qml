import QtQuick
import Vocelle

// Text in the look: the interface font and the reader's extra line spacing.
// Set `font` with ThemeManager.typography.display() or ThemeManager.typography.mono().
Text {
    color: ThemeManager.palette.ink
    font: ThemeManager.typography.display(13, Font.Normal)
    lineHeightMode: ThemeManager.comfort.lineSpacing > 0 ? Text.FixedHeight : Text.ProportionalHeight
    lineHeight: ThemeManager.comfort.lineSpacing > 0 ? ThemeManager.typography.lineHeight(font) : 1.0
    textFormat: Text.PlainText
}
