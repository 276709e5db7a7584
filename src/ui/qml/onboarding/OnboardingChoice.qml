import QtQuick
import QtQuick.Controls
import Vocelle

// A card, chip or toggle of the first-run flow in the selection look:
// tinted with the accent while `selected`, a plain card otherwise. The face
// goes in as children and colours itself with `tint`. A screen reader hears
// a radio button, checked while selected. It shows the stored choice: a
// press only asks for the change (`clicked`).
AbstractButton {
    id: root
    property bool selected: false
    readonly property color tint: selected ? ThemeManager.palette.accent : ThemeManager.palette.ink

    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    checkable: true
    checked: selected
    onToggled: checked = Qt.binding(() => root.selected)
    Accessible.role: Accessible.RadioButton
    Accessible.name: text
    Accessible.checkable: true
    Accessible.checked: checked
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
