import QtQuick
import Vocelle

// Dictations per hour of the day as 24 square cells, midnight first, shaded
// by how busy each hour is against the busiest one.
Item {
    id: root
    property var counts: []

    // Fill opacity of each hour's cell, against the busiest hour (a largest
    // count below 2 taken as 1, so one dictation shows full).
    readonly property var opacities: Charts.hourOpacities(counts)
    readonly property real cell: Math.max(0, (width - 69) / 24)

    implicitWidth: 24 * 16 + 69
    implicitHeight: cell
    height: cell
    Accessible.ignored: true

    Row {
        spacing: 3
        Repeater {
            model: 24
            Rectangle {
                required property int index
                width: root.cell
                height: root.cell
                radius: 3
                color: ThemeManager.alpha(ThemeManager.palette.accent, root.opacities[index])
            }
        }
    }
}
