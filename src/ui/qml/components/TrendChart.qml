import QtQuick
import QtQuick.Layouts
import Vocelle

// One 30-day trend: its title, the headline figure in the chart's tint and
// the week-over-week chip, over an area-and-line chart marked every 7 days.
Column {
    id: root
    property string title
    property string headline
    property var change: undefined
    property color tint: ThemeManager.palette.accent
    property var values: []
    // Which days are plotted; empty plots every day.
    property var shown: []
    property var dayNames: []
    readonly property alias chart: chart

    spacing: 8
    Accessible.role: Accessible.Chart
    Accessible.name: title + ": " + headline

    RowLayout {
        width: root.width
        spacing: 10
        ZText {
            Layout.alignment: Qt.AlignBaseline
            Layout.maximumWidth: root.width - headlineText.implicitWidth - chip.implicitWidth - 20
            text: root.title
            font: ThemeManager.typography.display(12.5, Font.Medium)
            color: ThemeManager.palette.ink2
            elide: Text.ElideRight
        }
        ZText {
            id: headlineText
            objectName: "headline"
            Layout.alignment: Qt.AlignBaseline
            text: root.headline
            font: ThemeManager.typography.mono(13, Font.DemiBold)
            color: root.tint
        }
        Item { Layout.fillWidth: true; implicitHeight: 1 }
        DeltaChip {
            id: chip
            Layout.alignment: Qt.AlignVCenter
            pct: root.change
        }
    }
    AreaLineChart {
        id: chart
        objectName: "chart"
        width: root.width
        height: 92
        values: root.values
        shown: root.shown
        dayNames: root.dayNames
        dayAxis: true
        curve: AreaLineChart.Cardinal
        tint: root.tint
        fillTop: 0.14
        fillBottom: 0.14
        lineWidth: 2
        labelFont: ThemeManager.typography.mono(9, Font.Medium)
        // The 9-point labels take the secondary ink: thin strokes read
        // lighter than their colour.
        labelColor: ThemeManager.palette.ink2
        gridColor: ThemeManager.palette.line
    }
}
