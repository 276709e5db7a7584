import QtQuick
import QtQuick.Controls
import Vocelle

// The large round button that starts and stops an ordinary dictation, and
// stops whatever else records.
AbstractButton {
    id: root
    readonly property bool recording: DictationModel.isRecording
    property bool reduceMotion: ThemeManager.reduceMotion

    implicitWidth: 76
    implicitHeight: 76
    width: 76
    height: 76
    focusPolicy: Qt.TabFocus
    enabled: !DictationModel.busy
    opacity: DictationModel.busy ? 0.6 : 1
    Accessible.role: Accessible.Button
    Accessible.name: recording ? qsTr("Stop dictation") : qsTr("Start dictation")
    Accessible.description: recording ? qsTr("Ends recording and inserts your text")
                                      : qsTr("Records your voice and types it into the focused app")
    Accessible.onPressAction: if (enabled) clicked()

    onClicked: DictationModel.pressRecord()

    background: null
    contentItem: Item {
        // A ring that leaves the disc's edge and fades out, every 1.8 s.
        Loader {
            objectName: "pulseRing"
            anchors.fill: parent
            active: root.recording && !root.reduceMotion
            sourceComponent: Rectangle {
                id: ring
                color: "transparent"
                radius: width / 2
                border.width: 2
                border.color: ThemeManager.palette.live
                opacity: 0.55
                ParallelAnimation {
                    running: true
                    loops: Animation.Infinite
                    NumberAnimation { target: ring; property: "scale"; from: 1; to: 1.5; duration: 1800; easing.type: Easing.OutCubic }
                    NumberAnimation { target: ring; property: "opacity"; from: 0.55; to: 0; duration: 1800; easing.type: Easing.OutCubic }
                }
            }
        }
        // The shadow: the disc's colour 8 below, softened by rings that
        // fade outwards.
        Repeater {
            model: 6
            Rectangle {
                required property int index
                readonly property real grow: index * 5
                x: -grow / 2 + 2
                y: 8 - grow / 2 + 2
                width: 72 + grow
                height: width
                radius: width / 2
                color: ThemeManager.alpha(disc.color, 0.06)
            }
        }
        Rectangle {
            id: disc
            anchors.fill: parent
            radius: width / 2
            color: root.recording ? ThemeManager.palette.live : ThemeManager.palette.accent
            border.width: root.visualFocus ? 2 : 0
            border.color: ThemeManager.palette.ink
        }
        Symbol {
            anchors.centerIn: parent
            symbol: root.recording ? "stop.fill" : "mic.fill"
            size: 26
            color: ThemeManager.palette.accentInk
        }
    }
}
