import QtQuick
import Vocelle

// One step of the opening card: a tinted disc with the step's symbol, and
// its name below.
Column {
    id: root
    property string symbol
    property string label
    property color tint: ThemeManager.palette.accent

    spacing: 6
    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 44
        height: 44
        radius: 22
        color: ThemeManager.alpha(root.tint, 0.14)
        Symbol {
            anchors.centerIn: parent
            symbol: root.symbol
            color: root.tint
            size: 17
        }
    }
    ZText {
        anchors.horizontalCenter: parent.horizontalCenter
        text: root.label
        font: ThemeManager.typography.display(12, Font.Medium)
        color: ThemeManager.palette.ink2
    }
}
