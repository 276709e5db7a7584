import QtQuick
import Vocelle

// Dictations per hour of the day as 24 square cells, midnight first, shaded
// by how busy each hour is against the busiest one.
Item {
    id: root
    property var counts: []

    // Largest count; below 2 it is taken as 1, so one dictation shows full.
    readonly property int largest: {
        let top = 0
        for (let i = 0; i < counts.length; ++i)
            top = Math.max(top, counts[i])
        return top < 2 ? 1 : top
    }
    // Fill opacity of each hour's cell.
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
