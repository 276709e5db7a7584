import QtQuick
import QtQuick.Controls
import Vocelle

// A card, chip or toggle of the first-run flow in the selection look:
// tinted with the accent while `selected`, a plain card otherwise. The face
// goes in as children and colours itself with `tint`.
AbstractButton {
    id: root
    property bool selected: false
    readonly property color tint: selected ? ThemeManager.palette.accent : ThemeManager.palette.ink

    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.selectable: true
    Accessible.selected: selected
    Accessible.onPressAction: clicked()

    background: Rectangle {
        radius: 10
        color: root.selected
               ? ThemeManager.alpha(ThemeManager.palette.accent, ThemeManager.palette.dark ? 0.16 : 0.14)
               : root.hovered ? ThemeManager.palette.cardHi : ThemeManager.palette.card
        border.width: root.visualFocus ? 2 : 1
        border.color: root.visualFocus ? ThemeManager.palette.ink
                                       : root.selected ? ThemeManager.alpha(ThemeManager.palette.accent, 0.4)
                                                       : ThemeManager.palette.line
    }
}
