import QtQuick
import QtQuick.Controls
import Vocelle

// The frame of a settings page: the header pinned on top ("Settings", the
// page's title and blurb) and the page's sections scrolling under it.
Rectangle {
    id: root
    property string title
    property string blurb
    default property alias content: form.data

    color: ThemeManager.palette.bg

    // First, so a screen reader reads the page's title before its sections;
    // drawn over them.
    ScreenHeader {
        id: header
        z: 1
        width: parent.width
        eyebrow: qsTr("Settings")
        title: root.title
        blurb: root.blurb
    }
    ScrollView {
        id: scroll
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentWidth: availableWidth
        clip: true
        palette.highlight: ThemeManager.palette.accent

        Column {
            id: form
            x: 30
            width: scroll.availableWidth - 60
            topPadding: 8
            bottomPadding: 24
            spacing: 18
        }
    }
}
