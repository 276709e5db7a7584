import QtQuick
import QtQuick.Controls
import Vocelle

// A plain button: its label alone, optionally after a symbol or a small
// spinner; `outlined` draws a thin rounded frame around it.
AbstractButton {
    id: root
    property string symbol
    property bool busy: false
    property bool outlined: false
    property color tint: ThemeManager.palette.ink2
    property real size: 13
    property int weight: Font.Medium

    horizontalPadding: outlined ? 14 : 6
    verticalPadding: outlined ? 7 : 4
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    opacity: enabled ? 1 : 0.45
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: if (enabled) clicked()

    background: Rectangle {
        radius: 8
        color: root.outlined && root.hovered && root.enabled ? ThemeManager.palette.cardHi : "transparent"
        border.width: root.visualFocus ? 2 : root.outlined ? 1 : 0
        border.color: root.visualFocus ? ThemeManager.palette.accent : ThemeManager.palette.lineHi
    }
    contentItem: Row {
        spacing: 6
        BusyIndicator {
            visible: root.busy
            running: visible
            anchors.verticalCenter: parent.verticalCenter
            width: label.implicitHeight + 2
            height: width
        }
        Symbol {
            visible: !root.busy && root.symbol.length > 0
            anchors.verticalCenter: parent.verticalCenter
            symbol: root.symbol
            color: root.tint
            size: ThemeManager.typography.scaled(root.size)
        }
        ZText {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            font: ThemeManager.typography.display(root.size, root.weight)
            color: root.tint
        }
    }
}
