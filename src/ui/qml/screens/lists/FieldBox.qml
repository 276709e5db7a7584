import QtQuick
import QtQuick.Controls
import Vocelle

// A single-line entry field on the raised card fill with a thin outline.
TextField {
    id: root
    property real fieldRadius: 8
    padding: 10
    font: ThemeManager.typography.display(13, Font.Normal)
    color: ThemeManager.palette.ink
    placeholderTextColor: ThemeManager.palette.ink3
    selectByMouse: true
    selectionColor: ThemeManager.alpha(ThemeManager.palette.accent, 0.35)
    selectedTextColor: ThemeManager.palette.ink
    background: Rectangle {
        radius: root.fieldRadius
        color: ThemeManager.palette.cardHi
        border.width: root.activeFocus ? 2 : 1
        border.color: root.activeFocus ? ThemeManager.palette.accent : ThemeManager.palette.lineHi
    }
}
