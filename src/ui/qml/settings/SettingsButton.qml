import QtQuick
import QtQuick.Controls
import Vocelle

// A push button of a settings row, in the interface font at the reader's
// text size, drawn in the theme's colours; `highlighted` fills it with the
// accent (the default action).
Button {
    id: root
    font: ThemeManager.typography.display(12.5, Font.Medium)
    leftPadding: 12
    rightPadding: 12
    topPadding: 5
    bottomPadding: 5
    Accessible.name: text

    contentItem: ZText {
        text: root.text
        font: root.font
        color: root.highlighted ? ThemeManager.palette.accentInk
             : root.enabled ? ThemeManager.palette.ink : ThemeManager.palette.ink3
        opacity: root.highlighted && !root.enabled ? 0.6 : 1
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        implicitHeight: 28
        radius: 7
        color: root.highlighted ? ThemeManager.alpha(ThemeManager.palette.accent, root.down ? 0.85 : 1)
             : root.down ? ThemeManager.palette.line : ThemeManager.palette.cardHi
        border.width: root.visualFocus ? 2 : 1
        border.color: root.visualFocus ? (root.highlighted ? ThemeManager.palette.ink : ThemeManager.palette.accent)
                    : root.highlighted ? ThemeManager.palette.accent : ThemeManager.palette.lineHi
        opacity: root.enabled ? 1 : 0.6
    }
}
