import QtQuick
import Vocelle

// A shortcut as a key-cap chip.
Item {
    id: root
    property string text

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
        text: root.text
        font: ThemeManager.mono(12, Font.DemiBold)
        color: ThemeManager.palette.accent
        Accessible.ignored: true
    }
}
