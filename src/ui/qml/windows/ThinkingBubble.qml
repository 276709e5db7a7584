import QtQuick
import Vocelle

// Three dots pulsing one after another while the model works; still, at
// 30 % opacity, when the desktop asks for less motion.
Rectangle {
    id: bubble
    property bool reduceMotion: ThemeManager.reduceMotion

    width: dots.implicitWidth + 28
    height: dots.implicitHeight + 24
    radius: 12
    color: ThemeManager.palette.card
    border.width: 1
    border.color: ThemeManager.palette.line
    Accessible.role: Accessible.StaticText
    Accessible.name: qsTr("Thinking")

    Row {
        id: dots
        anchors.centerIn: parent
        spacing: 5
        Repeater {
            model: 3
            Rectangle {
                id: dot
                required property int index
                width: 6
                height: 6
                radius: 3
                color: ThemeManager.palette.ink3
                opacity: 0.3

                SequentialAnimation {
                    running: !bubble.reduceMotion && bubble.visible
                    onRunningChanged: if (!running) dot.opacity = 0.3
                    PauseAnimation { duration: 180 * dot.index }
                    SequentialAnimation {
                        loops: Animation.Infinite
                        NumberAnimation { target: dot; property: "opacity"; from: 0.3; to: 1; duration: 600; easing.type: Easing.InOutQuad }
                        NumberAnimation { target: dot; property: "opacity"; from: 1; to: 0.3; duration: 600; easing.type: Easing.InOutQuad }
                    }
                }
            }
        }
    }
}
