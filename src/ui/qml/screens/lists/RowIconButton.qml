import QtQuick
import QtQuick.Controls
import Vocelle

// A small square icon button of a list row: a symbol in a tint on a framed
// 22 × 22 tile, larger with larger text; `help` is its tooltip,
// `accessibleName` what a screen reader says (the tooltip unless given).
AbstractButton {
    id: root
    property string symbol
    property color tint: ThemeManager.palette.ink2
    property string help
    property string accessibleName: help

    implicitWidth: Math.max(22, ThemeManager.typography.scaled(22))
    implicitHeight: implicitWidth
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    ToolTip.visible: hovered && help.length > 0
    ToolTip.delay: 600
    ToolTip.text: help
    Accessible.role: Accessible.Button
    Accessible.name: accessibleName
    Accessible.onPressAction: if (enabled) clicked()

    background: Rectangle {
        radius: 6
        color: ThemeManager.palette.card
        border.width: 1
        border.color: root.visualFocus ? ThemeManager.palette.accent : ThemeManager.palette.line
    }
    contentItem: Item {
        Symbol {
            anchors.centerIn: parent
            symbol: root.symbol
            color: root.tint
            size: ThemeManager.typography.scaled(12)
        }
    }
}
