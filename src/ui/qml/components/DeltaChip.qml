import QtQuick
import Vocelle

// A week-over-week change: green with an up arrow for a rise (0 included),
// muted with a down arrow for a fall, a dash when there is nothing to compare.
Rectangle {
    id: root
    // The change in per cent; undefined when there is nothing to compare.
    property var pct: undefined

    readonly property bool absent: pct === undefined || pct === null || isNaN(pct)
    readonly property color tone: !absent && pct >= 0 ? ThemeManager.palette.green : ThemeManager.palette.ink3
    readonly property string symbol: absent ? "minus" : pct >= 0 ? "arrow.up.right" : "arrow.down.right"
    readonly property string text: Charts.changeText(absent ? undefined : pct)

    implicitWidth: row.implicitWidth + 12
    implicitHeight: row.implicitHeight + 4
    radius: height / 2
    color: ThemeManager.alpha(tone, 0.12)
    Accessible.role: Accessible.StaticText
    Accessible.name: Charts.changeSpoken(absent ? undefined : pct)

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 3
        Symbol {
            anchors.verticalCenter: parent.verticalCenter
            symbol: root.symbol
            size: ThemeManager.typography.scaled(10)
            color: root.tone
        }
        ZText {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            font: ThemeManager.typography.mono(10, Font.DemiBold)
            color: root.tone
            Accessible.ignored: true
        }
    }
}
