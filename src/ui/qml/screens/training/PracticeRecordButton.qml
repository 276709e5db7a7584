import QtQuick
import QtQuick.Controls
import Vocelle

// The round button of the read-aloud practice: starts a practice recording,
// or stops it and has the reading checked.
AbstractButton {
    id: root
    property bool recording: false

    implicitWidth: 72
    implicitHeight: 72
    focusPolicy: Qt.TabFocus
    opacity: enabled ? 1 : 0.6
    Accessible.role: Accessible.Button
    Accessible.name: recording ? qsTr("Stop recording") : qsTr("Record this line")
    Accessible.onPressAction: if (enabled) clicked()

    background: null
    contentItem: Item {
        // The shadow: the disc's colour 6 below, softened by rings that
        // fade outwards (36 % in all).
        Repeater {
            model: 6
            Rectangle {
                required property int index
                readonly property real grow: index * 4
                x: -grow / 2
                y: 6 - grow / 2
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
            color: ThemeManager.palette.accentInk
            size: 24
        }
    }
}
