import QtQuick
import Vocelle

// A personal record: a symbol on a tinted disc, the figure and its label.
Rectangle {
    id: root
    property string icon
    property string value
    property string label
    property color tint: ThemeManager.palette.live

    implicitWidth: row.implicitWidth + 26
    implicitHeight: row.implicitHeight + 18
    radius: 12
    color: ThemeManager.palette.cardHi
    border.width: 1
    border.color: ThemeManager.palette.line
    Accessible.role: Accessible.StaticText
    Accessible.name: label + ": " + value

    Row {
        id: row
        x: 13
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 30
            height: 30
            radius: 15
            color: ThemeManager.alpha(root.tint, 0.16)
            Symbol {
                anchors.centerIn: parent
                symbol: root.icon
                size: 14
                color: root.tint
            }
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 1
            ZText {
                text: root.value
                font: ThemeManager.typography.mono(14, Font.DemiBold)
                maximumLineCount: 1
                Accessible.ignored: true
            }
            ZText {
                text: root.label
                font: ThemeManager.typography.display(10, Font.Normal)
                color: ThemeManager.palette.ink3
                maximumLineCount: 1
                Accessible.ignored: true
            }
        }
    }
}
