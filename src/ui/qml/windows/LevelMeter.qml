import QtQuick
import Vocelle

// Seven bars that bounce with the microphone level, redrawn every frame;
// still, at heights that follow the level alone, under reduced motion.
Item {
    id: root
    property real level: 0
    property bool reduceMotion: ThemeManager.reduceMotion
    readonly property var gains: [3.0, 4.6, 2.6, 5.2, 3.2, 4.8, 2.7]
    // Seconds since 2001-01-01 UTC, the clock the phases count from.
    property real t: Date.now() / 1000 - 978307200

    // Bar i's height in points at time `time`.
    function barHeight(i, time) {
        const a = Math.min(Math.fround(Math.fround(level) * Math.fround(gains[i])), 1)
        if (reduceMotion)
            return Math.max(Math.fround(a * 26), 4)
        const phase = i * 1.1 + time * ((i % 3) + 8.5)
        const wave = Math.sin(phase) * 0.5 + 0.5
        return Math.max((wave * 0.65 + 0.35) * (a * 0.86 + 0.14) * 26, 4)
    }

    implicitWidth: gains.length * 3.5 + (gains.length - 1) * 3
    implicitHeight: 26
    Accessible.ignored: true

    FrameAnimation {
        running: !root.reduceMotion && root.visible
        onTriggered: root.t = Date.now() / 1000 - 978307200
    }

    Row {
        anchors.verticalCenter: parent.verticalCenter
        spacing: 3
        Repeater {
            model: root.gains.length
            Item {
                required property int index
                width: 3.5
                height: 26
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 3.5
                    height: root.barHeight(index, root.t)
                    radius: 2
                    antialiasing: true
                    color: index % 2 === 0 ? ThemeManager.palette.accent : ThemeManager.palette.plum
                }
            }
        }
    }
}
