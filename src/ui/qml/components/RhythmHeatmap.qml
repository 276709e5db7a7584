import QtQuick
import QtQuick.Controls
import Vocelle

// Dictations by weekday (rows, Sunday first) and hour (columns, midnight
// first): 14-point cells shaded against the busiest one, which is outlined.
// Pointing at a cell tells its weekday, hour and count.
Flickable {
    id: root
    // 168 counts, row by row: cells[r * 24 + h].
    property var cells: []
    readonly property var rows: [qsTr("S"), qsTr("M"), qsTr("T"), qsTr("W"), qsTr("T"), qsTr("F"), qsTr("S")]

    readonly property int peak: Charts.heatPeak(cells)
    // Opacity of each cell's accent fill; 0 for an empty cell.
    readonly property var opacities: Charts.heatOpacities(cells)

    function count(r, h) {
        const i = r * 24 + h
        return i < cells.length ? cells[i] : 0
    }
    function tooltip(r, h) {
        return qsTr("%1 %2:00 — %3").arg(rows[r]).arg(h).arg(count(r, h))
    }

    implicitWidth: grid.width
    implicitHeight: grid.height
    contentWidth: grid.width
    contentHeight: grid.height
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    Accessible.role: Accessible.Chart
    Accessible.name: qsTr("Dictations by hour and weekday")

    Column {
        id: grid
        spacing: 3
        Repeater {
            model: 7
            Row {
                id: weekday
                required property int index
                spacing: 3
                ZText {
                    width: 12
                    height: 14
                    verticalAlignment: Text.AlignVCenter
                    text: root.rows[weekday.index]
                    font: ThemeManager.typography.mono(9, Font.Medium)
                    color: ThemeManager.palette.ink3
                }
                Repeater {
                    model: 24
                    Rectangle {
                        required property int index
                        readonly property int c: root.count(weekday.index, index)
                        width: 14
                        height: 14
                        radius: 3
                        color: c > 0 ? ThemeManager.alpha(ThemeManager.palette.accent, root.opacities[weekday.index * 24 + index])
                                     : ThemeManager.palette.cardHi
                        border.width: c > 0 && c === root.peak ? 1.5 : 0
                        border.color: ThemeManager.palette.accent
                    }
                }
            }
        }
    }
    // One pointer area for every cell: which cell is under the pointer.
    MouseArea {
        id: pointer
        objectName: "cellPointer"
        width: grid.width
        height: grid.height
        hoverEnabled: true
        acceptedButtons: Qt.NoButton
        readonly property int hour: Math.floor((mouseX - 15) / 17)
        readonly property int row: Math.floor(mouseY / 17)
        readonly property bool onCell: containsMouse && mouseX >= 15 && hour >= 0 && hour < 24 && row >= 0 && row < 7
                                       && (mouseX - 15) - hour * 17 < 14 && mouseY - row * 17 < 14
        // A tip of its own over the cell pointed at. (The shared tip takes
        // a new text only once it shows: pointed at during its delay, it
        // came up empty, and stayed so.)
        readonly property alias tip: cellTip
        ToolTip {
            id: cellTip
            visible: pointer.onCell
            delay: 400
            // The last cell keeps its text while the tip goes.
            property int row: 0
            property int hour: 0
            x: 15 + hour * 17 + 7 - width / 2
            y: row * 17 - height - 3
            text: root.tooltip(row, hour)
            Connections {
                target: pointer
                function onOnCellChanged() { cellTip.follow() }
                function onHourChanged() { cellTip.follow() }
                function onRowChanged() { cellTip.follow() }
            }
            function follow() {
                if (pointer.onCell) {
                    row = pointer.row
                    hour = pointer.hour
                }
            }
        }
    }
}
