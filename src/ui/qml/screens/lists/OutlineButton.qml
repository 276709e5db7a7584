import QtQuick
import QtQuick.Controls
import Vocelle

// A plain header button: a symbol and a label inside a thin rounded outline.
AbstractButton {
    id: root
    property string symbol
    property color tint: ThemeManager.palette.ink2

    horizontalPadding: 12
    verticalPadding: 7
    hoverEnabled: true
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: if (enabled) clicked()
    opacity: enabled ? 1 : 0.45

    background: Rectangle {
        radius: 9
        color: root.hovered && root.enabled ? ThemeManager.palette.cardHi : "transparent"
        border.width: 1
        border.color: root.visualFocus ? ThemeManager.palette.accent : ThemeManager.palette.lineHi
    }
    contentItem: Row {
        spacing: 6
        Symbol {
            anchors.verticalCenter: parent.verticalCenter
            symbol: root.symbol
            color: root.tint
            size: ThemeManager.typography.scaled(13)
        }
        ZText {
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            font: ThemeManager.typography.display(12.5, Font.Medium)
            color: root.tint
        }
    }
}
