import QtQuick
import Vocelle

// One small bar per day, oldest first: faint 4-point stubs for days without
// any, the busiest day 44 points high.
Item {
    id: root
    property var counts: []
    // What the chart shows, for the screen reader.
    property string accessibleName: qsTr("Corrections per day")
    property color tint: ThemeManager.palette.plum
    // The height of each bar, in order, and the width they share.
    readonly property var barHeights: Charts.dayBarHeights(counts)
    readonly property real barWidth: Charts.dayBarWidth(width, counts.length)

    implicitHeight: 48
    Accessible.role: Accessible.Chart
    Accessible.name: accessibleName

    Row {
        id: bars
        anchors.fill: parent
        spacing: 4
        Repeater {
            model: root.counts.length
            Item {
                required property int index
                width: root.barWidth
                height: bars.height
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: root.barHeights[index]
                    radius: 2
                    color: root.counts[index] < 1 ? ThemeManager.alpha(ThemeManager.palette.ink, 0.08) : root.tint
                }
            }
        }
    }
}
