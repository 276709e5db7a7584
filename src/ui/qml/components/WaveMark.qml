import QtQuick
import Vocelle

// The application's mark: a row of bars that swell and ebb, a quarter period
// apart, at most 30 times a second while something happens (the owner sets
// `active`) and the mark's window is on screen. Otherwise, and when the
// desktop asks for less motion, the bars rest at their given heights: every
// frame of the mark redraws its whole window.
Item {
    id: root
    property var heights: []
    property var colors: []
    property bool reduceMotion: ThemeManager.reduceMotion
    // Whether there is something to show: a dictation being heard or worked on.
    property bool active: false
    // Seconds on the clock the bars are drawn for.
    property real t: 0

    readonly property bool onScreen: Window.window !== null && Window.visibility !== Window.Hidden
                                     && Window.visibility !== Window.Minimized
    readonly property bool animating: active && !reduceMotion && visible && onScreen

    // Height of bar i at time `time`.
    function barHeight(i, time) {
        const full = heights[i]
        if (!animating)
            return full
        return full * (0.45 + 0.55 * (0.5 + 0.5 * Math.sin(i * Math.PI / 2 + time * 5 * Math.PI / 4)))
    }

    implicitWidth: heights.length > 0 ? heights.length * 3 + (heights.length - 1) * 2.5 : 0
    implicitHeight: 22
    Accessible.ignored: true

    Timer {
        interval: 1000 / 30
        repeat: true
        running: root.animating
        triggeredOnStart: true
        // Seconds since 2001-01-01, the reference date the phases count from.
        onTriggered: root.t = Date.now() / 1000 - 978307200
    }

    Row {
        anchors.bottom: parent.bottom
        spacing: 2.5
        Repeater {
            model: root.heights.length
            Item {
                required property int index
                width: 3
                height: 22
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: 3
                    height: root.barHeight(index, root.t)
                    radius: 2
                    color: root.colors[index] ?? ThemeManager.palette.accent
                }
            }
        }
    }
}
