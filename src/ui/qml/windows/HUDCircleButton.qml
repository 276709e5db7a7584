import QtQuick
import QtQuick.Controls
import Vocelle

// A round symbol button of the pill: the symbol on a faint disc of its colour.
AbstractButton {
    id: root
    property string symbol
    property color tint: ThemeManager.palette.live
    property real diameter: 28
    property real symbolSize: 13
    property string tip

    implicitWidth: diameter
    implicitHeight: diameter
    focusPolicy: Qt.NoFocus
    hoverEnabled: true
    Accessible.role: Accessible.Button
    Accessible.description: tip
    // The pill never takes the keyboard focus.
    Accessible.focusable: false

    background: Rectangle {
        radius: width / 2
        color: ThemeManager.alpha(root.tint, root.down ? 0.28 : root.hovered ? 0.22 : 0.16)
    }
    contentItem: Item {
        Symbol {
            anchors.centerIn: parent
            symbol: root.symbol
            color: root.tint
            size: root.symbolSize
        }
    }
}
