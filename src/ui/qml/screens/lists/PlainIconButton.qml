import QtQuick
import QtQuick.Controls
import Vocelle

// A bare symbol button in the caption size: `help` is its tooltip,
// `accessibleName` what a screen reader says.
AbstractButton {
    id: root
    property string symbol
    property string help
    property string accessibleName: help
    property color tint: ThemeManager.palette.ink3

    implicitWidth: 20
    implicitHeight: 20
    hoverEnabled: true
    ToolTip.visible: hovered && help.length > 0
    ToolTip.delay: 600
    ToolTip.text: help
    Accessible.role: Accessible.Button
    Accessible.name: accessibleName
    Accessible.onPressAction: if (enabled) clicked()
    background: Rectangle {
        radius: 5
        color: root.hovered ? ThemeManager.palette.cardHi : "transparent"
        border.width: root.visualFocus ? 1 : 0
        border.color: ThemeManager.palette.accent
    }
    contentItem: Item {
        Symbol {
            anchors.centerIn: parent
            symbol: root.symbol
            color: root.tint
            size: 12
        }
    }
}
