import QtQuick
import Vocelle

// The label of one settings row: the name, then a "?" when there is a longer
// explanation, and an optional caption under it.
Column {
    id: root
    property string title
    property string caption
    property string more
    property font font: ThemeManager.typography.display(13, Font.Normal)
    property color color: ThemeManager.palette.ink

    spacing: 3

    Row {
        spacing: 6
        ZText {
            objectName: "title"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, root.width - (info.visible ? info.width + 6 : 0))
            text: root.title
            font: root.font
            color: root.color
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        InfoButton {
            id: info
            objectName: "infoButton"
            anchors.verticalCenter: parent.verticalCenter
            visible: root.more.length > 0
            topic: root.title
            text: root.more
        }
    }
    ZText {
        objectName: "caption"
        width: root.width
        visible: root.caption.length > 0
        text: root.caption
        font: ThemeManager.typography.display(11.5, Font.Normal)
        color: ThemeManager.palette.ink3
        wrapMode: Text.Wrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
