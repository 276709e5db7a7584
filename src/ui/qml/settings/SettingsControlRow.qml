import QtQuick
import QtQuick.Layouts
import Vocelle

// One labelled settings row: the label (a SettingLabel) on the left, the
// row's controls on the right.
RowLayout {
    id: root
    property alias title: label.title
    property alias caption: label.caption
    property alias more: label.more
    property alias label: label
    default property alias controls: box.data

    width: parent ? parent.width : implicitWidth
    spacing: 12

    SettingLabel {
        id: label
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignVCenter
    }
    Row {
        id: box
        Layout.alignment: Qt.AlignVCenter | Qt.AlignRight
        spacing: 8
    }
}
