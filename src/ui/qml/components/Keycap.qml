import QtQuick
import Vocelle

// A shortcut as a key-cap chip. Given less room than it needs (a long
// shortcut at a large text size), the text shrinks to fit.
Item {
    id: root
    property string text
    property real maximumWidth: Infinity

    width: Math.min(implicitWidth, maximumWidth)
    implicitWidth: label.implicitWidth + 16
    implicitHeight: label.implicitHeight + 6
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    Rectangle {
        anchors.fill: parent
        radius: 7
        color: ThemeManager.alpha(ThemeManager.palette.accent, ThemeManager.palette.dark ? 0.16 : 0.14)
        border.width: 1
        border.color: ThemeManager.alpha(ThemeManager.palette.accent, 0.28)
    }
    ZText {
        id: label
        anchors.centerIn: parent
        width: Math.min(implicitWidth, root.width - 16)
        text: root.text
        font: ThemeManager.typography.mono(12, Font.DemiBold)
        fontSizeMode: Text.HorizontalFit
        minimumPointSize: 6
        color: ThemeManager.palette.keyInk
        Accessible.ignored: true
    }
}
