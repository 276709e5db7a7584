import QtQuick
import Vocelle

// A screen that is not built yet: its header and a plain line on what it
// will hold. Shows no made-up data.
Rectangle {
    id: root
    property string eyebrow
    property string title
    property string blurb
    property string willHold

    color: ThemeManager.palette.bg

    ScreenHeader {
        id: header
        width: parent.width
        eyebrow: root.eyebrow
        title: root.title
        blurb: root.blurb
    }
    Card {
        anchors.top: header.bottom
        anchors.topMargin: 8
        x: 30
        width: parent.width - 60
        CapsLabel { text: qsTr("Coming next") }
        ZText {
            width: parent.width
            text: root.willHold
            color: ThemeManager.palette.ink2
            wrapMode: Text.Wrap
        }
    }
}
