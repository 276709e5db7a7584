import QtQuick
import QtQuick.Controls
import Vocelle

// The switch of the settings pages: a rounded track in the theme's colours,
// the accent when on, with a ring while the keyboard is on it.
Switch {
    id: control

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
}
