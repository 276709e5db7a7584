import QtQuick
import Vocelle

// Where the wait goes: transcription and cleanup as two segments of one bar
// (each at least 2 points), with a legend under it.
Column {
    id: root
    property int transcribeMs: 0
    property int cleanupMs: 0
    property string transcribeText
    property string cleanupText

    // [transcription width, cleanup width].
    readonly property var segments: Charts.latencySegments(width, transcribeMs, cleanupMs)

    spacing: 6

    Row {
        spacing: 2
        height: 11
        Rectangle {
            objectName: "transcribeSegment"
            width: root.segments[0]
            height: 11
            radius: 3
            color: ThemeManager.palette.accent
        }
        Rectangle {
            objectName: "cleanupSegment"
            width: root.segments[1]
            height: 11
            radius: 3
            color: ThemeManager.palette.warn
        }
    }
    Flow {
        width: root.width
        spacing: 14
        Repeater {
            model: [
                { dot: ThemeManager.palette.accent, text: root.transcribeText },
                { dot: ThemeManager.palette.warn, text: root.cleanupText }
            ]
            Row {
                required property var modelData
                spacing: 5
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 7
                    height: 7
                    radius: 3.5
                    color: parent.modelData.dot
                }
                ZText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: parent.modelData.text
                    font: ThemeManager.typography.mono(10, Font.Medium)
                    color: ThemeManager.palette.ink3
                }
            }
        }
    }
}
