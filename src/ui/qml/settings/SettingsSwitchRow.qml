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
    Switch {
        id: control
        objectName: "control"
        Layout.alignment: Qt.AlignVCenter
        checked: root.checked
        Accessible.name: root.title
        indicator: Rectangle {
            implicitWidth: 36
            implicitHeight: 20
            x: control.leftPadding
            y: (control.height - height) / 2
            radius: height / 2
            color: control.checked ? ThemeManager.palette.accent : ThemeManager.palette.line
            border.width: control.visualFocus ? 2 : 1
            border.color: control.visualFocus ? ThemeManager.palette.ink : ThemeManager.palette.lineHi
            opacity: control.enabled ? 1 : 0.5
            Rectangle {
                width: 16
                height: 16
                radius: 8
                y: 2
                x: control.checked ? parent.width - width - 2 : 2
                color: control.checked ? ThemeManager.palette.accentInk : ThemeManager.palette.ink3
                border.width: 1
                border.color: ThemeManager.palette.lineHi
                Behavior on x { enabled: !ThemeManager.reduceMotion; NumberAnimation { duration: 120 } }
            }
        }
        onToggled: {
            const on = checked
            checked = Qt.binding(() => root.checked)
            root.toggled(on)
        }
    }
}
