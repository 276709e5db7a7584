import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vocelle

// A labelled switch that always shows the stored value: a flip only asks
// for the change (`toggled`), and the switch follows `checked` again.
RowLayout {
    id: root
    property alias title: label.title
    property alias caption: label.caption
    property alias more: label.more
    property bool checked: false
    signal toggled(bool on)

    width: parent ? parent.width : implicitWidth
    spacing: 12

    SettingLabel {
        id: label
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignVCenter
        color: root.enabled ? ThemeManager.palette.ink : ThemeManager.palette.ink3
    }
    SettingsSwitch {
        id: control
        objectName: "control"
        Layout.alignment: Qt.AlignVCenter
        checked: root.checked
        Accessible.name: root.title
        Accessible.description: root.caption
        onToggled: {
            const on = checked
            checked = Qt.binding(() => root.checked)
            root.toggled(on)
        }
    }
}
