import QtQuick
import Vocelle

// Fills towards 92 % over the expected processing time, redrawn every
// frame; half full and still under reduced motion. Starts empty each time it
// appears.
Item {
    id: root
    property real estimate: 3
    property bool reduceMotion: ThemeManager.reduceMotion
    property real start: Date.now()
    property real now: start

    // The fill fraction `elapsed` seconds after it appeared.
    function fraction(elapsed) {
        if (reduceMotion)
            return 0.5
        return Math.min(elapsed / Math.max(estimate, 0.8) * 0.92, 0.92)
    }
    readonly property real fillWidth: Math.max(fraction((now - start) / 1000) * width, 4)

    implicitWidth: 152
    implicitHeight: 5
    Accessible.role: Accessible.ProgressBar
    Accessible.name: qsTr("Working")

    onVisibleChanged: if (visible) { start = Date.now(); now = start }

    FrameAnimation {
        running: !root.reduceMotion && root.visible
        onTriggered: root.now = Date.now()
    }

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: ThemeManager.palette.cardHi
    }
    Rectangle {
        width: root.fillWidth
        height: parent.height
        radius: height / 2
        color: ThemeManager.palette.accent
    }
}
