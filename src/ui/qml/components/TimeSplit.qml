import QtQuick
import Vocelle

// Time spent speaking against time spent processing: a bar and a legend.
Column {
    id: root
    property real speak: 0   // minutes
    property real proc: 0    // minutes

    readonly property real total: Math.max(speak + proc, 0.0001)
    readonly property real speakWidth: speak * width / total
    readonly property string speakText: qsTr("Speaking ") + fmt(speak)
    readonly property string procText: qsTr("Processing ") + fmt(proc)

    // Below a minute in whole seconds, else in tenths of a minute.
    function fmt(minutes) {
        if (minutes < 1)
            return Math.trunc(minutes * 60) + "s"
        return minutes.toFixed(1) + " min"
    }

    spacing: 12

    Rectangle {
        width: root.width
        height: 22
        radius: 7
        color: ThemeManager.alpha(ThemeManager.palette.accent, 0.18)
        clip: true
        // The speaking part, square where it meets the rest.
        Item {
            width: root.speakWidth
            height: parent.height
            clip: true
            Rectangle {
                width: Math.min(parent.width + 7, root.width)
                height: parent.height
                radius: 7
                color: ThemeManager.palette.accent
            }
        }
    }
    Flow {
        width: root.width
        spacing: 16
        Repeater {
            model: [
                { swatch: ThemeManager.palette.accent, caption: root.speakText },
                { swatch: ThemeManager.alpha(ThemeManager.palette.accent, 0.3), caption: root.procText }
            ]
            Row {
                required property var modelData
                spacing: 6
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 8
                    height: 8
                    radius: 2
                    color: parent.modelData.swatch
                }
                ZText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: parent.modelData.caption
                    font: ThemeManager.typography.display(11.5, Font.Normal)
                    color: ThemeManager.palette.ink2
                }
            }
        }
    }
}
