import QtQuick
import QtQuick.Controls
import Vocelle

// The large accent-filled action of a step, with an optional symbol or a
// small spinner before its label.
AbstractButton {
    id: root
    property string symbol
    property bool busy: false

    horizontalPadding: 20
    verticalPadding: 11
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: if (enabled) clicked()

    background: Rectangle {
        radius: 9
        color: ThemeManager.alpha(ThemeManager.palette.accent, root.enabled ? (root.down ? 0.85 : 1) : 0.45)
        border.width: root.visualFocus ? 2 : 0
        border.color: ThemeManager.palette.ink
    }
    contentItem: Row {
        spacing: 8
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
            color: ThemeManager.palette.accentInk
            size: ThemeManager.typography.scaled(15)
        }
        ZText {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            font: ThemeManager.typography.display(14, Font.DemiBold)
            color: ThemeManager.palette.accentInk
        }
    }
}
