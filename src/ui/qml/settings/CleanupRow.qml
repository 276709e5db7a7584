import QtQuick
import Vocelle

// One row of the Cleanup page: the setting's label on the left and its
// control on the right.
Item {
    id: row
    property alias title: label.title
    property alias caption: label.caption
    property alias more: label.more
    default property alias control: slot.data

    width: parent ? parent.width : implicitWidth
    implicitHeight: Math.max(label.implicitHeight, slot.height)

    SettingLabel {
        id: label
        width: row.width - slot.width - 16
        anchors.verticalCenter: parent.verticalCenter
    }
    Item {
        id: slot
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: childrenRect.width
        height: childrenRect.height
    }
}
