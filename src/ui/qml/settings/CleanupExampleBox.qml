import QtQuick
import Vocelle

// What a finishing touch makes of a sample: what you say, and under it what
// you get.
Rectangle {
    id: box
    property string say
    property string get

    width: parent ? parent.width : implicitWidth
    implicitHeight: column.implicitHeight + 18
    radius: 8
    color: ThemeManager.palette.cardHi
    border.width: 1
    border.color: ThemeManager.palette.line
    Accessible.role: Accessible.StaticText
    Accessible.name: qsTr("Example. You say: ") + say + qsTr(". You get: ") + get + "."

    Column {
        id: column
        x: 9
        y: 9
        width: box.width - 18
        spacing: 4
        ZText {
            objectName: "say"
            width: parent.width
            text: box.say
            font: ThemeManager.typography.mono(11, Font.Medium)
            color: ThemeManager.palette.ink3
            wrapMode: Text.Wrap
            Accessible.ignored: true
        }
        Row {
            width: parent.width
            spacing: 6
            Symbol {
                y: 1
                symbol: "arrow.turn.down.right"
                size: ThemeManager.typography.scaled(11)
                color: ThemeManager.palette.accent
            }
            ZText {
                objectName: "get"
                width: parent.width - ThemeManager.typography.scaled(11) - 6
                text: box.get === box.say ? box.get + "  " + qsTr("(unchanged)") : box.get
                font: ThemeManager.typography.mono(11, Font.DemiBold)
                color: ThemeManager.palette.accent
                wrapMode: Text.Wrap
                Accessible.ignored: true
            }
        }
    }
}
