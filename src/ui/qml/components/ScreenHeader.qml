import QtQuick
import Vocelle

// The top of a page: eyebrow, title and blurb, on the screen's ground so
// content scrolling under a pinned header is hidden. Its title sits where
// the other screens' titles do, in their size: 30 from the edge and the top.
Rectangle {
    id: root
    property string eyebrow
    property string title
    property string blurb

    color: ThemeManager.palette.bg
    implicitWidth: column.implicitWidth + 60
    implicitHeight: column.implicitHeight + 40

    Column {
        id: column
        x: 30
        y: 30
        width: root.width - 60
        spacing: 7
        CapsLabel {
            width: parent.width
            text: root.eyebrow
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        ZText {
            width: parent.width
            text: root.title
            font: ThemeManager.typography.display(26, Font.DemiBold)
            wrapMode: Text.Wrap
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        ZText {
            width: parent.width
            text: root.blurb
            font: ThemeManager.typography.display(12.5, Font.Normal)
            color: ThemeManager.palette.ink2
            wrapMode: Text.Wrap
            visible: text.length > 0
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
