import QtQuick
import Vocelle

// One small bar per day, oldest first: faint 4-point stubs for days without
// any, the busiest day 44 points high.
Item {
    id: root
    property var counts: []
    readonly property real scale: {
        let top = 0
        for (let i = 0; i < counts.length; ++i)
            top = Math.max(top, counts[i])
        return top >= 2 ? top : 1
    }
    // The height of each bar, in order.
    readonly property var barHeights: counts.map(v => Math.max(v / scale * 44, 4))

    implicitHeight: 48
    Accessible.role: Accessible.Chart
    Accessible.name: qsTr("Corrections per day")

    Row {
        id: bars
        anchors.fill: parent
        spacing: 4
        Repeater {
            model: root.counts.length
            Item {
                required property int index
                width: root.counts.length > 0 ? (bars.width - (root.counts.length - 1) * bars.spacing) / root.counts.length : 0
                height: bars.height
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: root.barHeights[index]
                    radius: 2
                    color: root.counts[index] < 1 ? ThemeManager.alpha(ThemeManager.palette.ink, 0.08)
                                                  : ThemeManager.palette.plum
                }
            }
        }
    }
}
