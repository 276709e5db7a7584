import QtQuick
import QtQuick.Controls
import Vocelle

// A button of a sheet's button row: `prominent` fills it with the accent
// (the default action), `destructive` draws its label in the alarm colour.
AbstractButton {
    id: root
    property bool prominent: false
    property bool destructive: false
    // The ring shows for the keyboard: after Tab, and on the button a sheet
    // hands the keyboard to as its window comes up.
    readonly property bool ring: visualFocus || (activeFocus && focusReason === Qt.ActiveWindowFocusReason)

    horizontalPadding: 14
    verticalPadding: 6
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: if (enabled) clicked()
    opacity: enabled ? 1 : 0.45

    background: Rectangle {
        radius: 7
        color: root.prominent ? ThemeManager.alpha(ThemeManager.palette.accent, root.down ? 0.85 : 1)
                              : root.hovered || root.down ? ThemeManager.palette.line : ThemeManager.palette.cardHi
        border.width: root.ring ? 2 : 1
        border.color: root.ring ? ThemeManager.palette.ink
                                       : root.prominent ? ThemeManager.palette.accent : ThemeManager.palette.lineHi
    }
    contentItem: ZText {
        text: root.text
        font: ThemeManager.typography.display(13, root.prominent ? Font.DemiBold : Font.Medium)
        color: root.prominent ? ThemeManager.palette.accentInk
                              : root.destructive ? ThemeManager.palette.live : ThemeManager.palette.ink
        horizontalAlignment: Text.AlignHCenter
    }
}
