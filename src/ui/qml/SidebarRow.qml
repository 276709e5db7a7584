import QtQuick
import Vocelle

// One screen in the sidebar. A click chooses it; Ctrl+click on the chosen
// row clears the choice (`activated(true)`).
Rectangle {
    id: row
    property string title
    property string symbol
    property bool selected: false
    signal activated(bool toggle)

    implicitHeight: Math.max(30, label.implicitHeight + 12)
    radius: 7
    color: selected ? ThemeManager.alpha(ThemeManager.palette.accent, ThemeManager.palette.dark ? 0.18 : 0.14)
                    : hover.hovered ? ThemeManager.alpha(ThemeManager.palette.ink, 0.05) : "transparent"
    activeFocusOnTab: true
    Accessible.role: Accessible.ListItem
    Accessible.name: title
    Accessible.selectable: true
    Accessible.selected: selected
    Accessible.onPressAction: row.activated(false)
    Keys.onSpacePressed: row.activated(false)
    Keys.onReturnPressed: row.activated(false)

    Symbol {
        id: icon
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        symbol: row.symbol
        size: ThemeManager.typography.scaled(15)
        color: row.selected ? ThemeManager.palette.accent : ThemeManager.palette.ink2
    }
    ZText {
        id: label
        anchors.left: icon.right
        anchors.leftMargin: 9
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        text: row.title
        font: ThemeManager.typography.display(14, Font.Medium)
        color: ThemeManager.palette.ink
        // Large text wraps rather than losing the end of the name.
        wrapMode: Text.Wrap
        Accessible.ignored: true
    }
    // A click leaves the keyboard on the row (Tab goes on from there); its
    // ring shows once the keyboard is used.
    property bool pointerFocus: false
    onActiveFocusChanged: if (!activeFocus) pointerFocus = false
    Keys.onPressed: event => { row.pointerFocus = false; event.accepted = false }

    HoverHandler { id: hover }
    MouseArea {
        anchors.fill: parent
        onClicked: mouse => {
            row.pointerFocus = !row.activeFocus || row.pointerFocus
            row.forceActiveFocus(Qt.MouseFocusReason)
            row.activated((mouse.modifiers & Qt.ControlModifier) !== 0)
        }
    }
    Rectangle {
        objectName: "focusRing"
        anchors.fill: parent
        radius: parent.radius
        color: "transparent"
        border.width: row.activeFocus && !row.pointerFocus ? 2 : 0
        border.color: ThemeManager.palette.accent
    }
}
