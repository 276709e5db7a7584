import QtQuick
import QtQuick.Controls
import Vocelle

// A card or chip of the first-run flow, one of a set: tinted with the
// accent while `selected`. The face goes in as children and colours itself
// with `tint`. A screen reader hears a radio button, checked while selected
// (a radio button at heart: a checkable button of another kind is told to
// the bus as a check box, whatever role it names). It shows the stored
// choice: a press only asks for the change (`clicked`).
RadioButton {
    id: root
    property bool selected: false
    readonly property color tint: selected ? ThemeManager.palette.accent : ThemeManager.palette.ink

    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    autoExclusive: false
    checked: selected
    onToggled: checked = Qt.binding(() => root.selected)
    indicator: null
    Accessible.role: Accessible.RadioButton
    Accessible.name: text
    Accessible.checkable: true
    Accessible.checked: checked
    Accessible.onPressAction: clicked()

    background: ChoiceCard {
        selected: root.selected
        hovered: root.hovered
        ringed: root.visualFocus
    }
}
