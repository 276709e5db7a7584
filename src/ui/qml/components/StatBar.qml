import QtQuick
import Vocelle

// A named count as a bar: the name in a 132-point column, the bar filled to
// its share of `maxValue` (at least a 4-point sliver), the count.
Item {
    id: root
    property string label
    property int value: 0
    property int maxValue: 1
    property color tint: ThemeManager.palette.accent

    // Width of the bar's track and of its filled part.
    readonly property real trackWidth: Math.max(0, width - 132 - 40 - 20)
    readonly property real fillWidth: Charts.statBarFill(trackWidth, value, maxValue)

    implicitWidth: 320
    implicitHeight: Math.max(14, labelText.implicitHeight, countText.implicitHeight)
    Accessible.role: Accessible.StaticText
    Accessible.name: label + ": " + value

    ZText {
        id: labelText
        objectName: "label"
        width: 132
        anchors.verticalCenter: parent.verticalCenter
        text: root.label
        font: ThemeManager.typography.display(12.5, Font.Normal)
        color: ThemeManager.palette.ink2
        elide: Text.ElideRight
        maximumLineCount: 1
        Accessible.ignored: true
    }
    Rectangle {
        objectName: "track"
        x: 142
        anchors.verticalCenter: parent.verticalCenter
        width: root.trackWidth
        height: 14
        radius: 4
        color: ThemeManager.palette.cardHi
        Rectangle {
            objectName: "fill"
            width: root.fillWidth
            height: parent.height
            radius: 4
            color: root.tint
        }
    }
    ZText {
        id: countText
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: 40
        horizontalAlignment: Text.AlignRight
        text: String(root.value)
        font: ThemeManager.typography.mono(11, Font.DemiBold)
        color: ThemeManager.palette.ink3
        Accessible.ignored: true
    }
}
