import QtQuick
import QtQuick.Controls
import Vocelle

// The accent-filled action of an add card.
AbstractButton {
    id: root
    horizontalPadding: 18
    verticalPadding: 10
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: if (enabled) clicked()

    background: Rectangle {
        radius: 8
        color: ThemeManager.alpha(ThemeManager.palette.accent, root.enabled ? (root.down ? 0.85 : 1) : 0.4)
        border.width: root.visualFocus ? 2 : 0
        border.color: ThemeManager.palette.ink
    }
    contentItem: ZText {
        text: root.text
        font: ThemeManager.typography.display(13, Font.DemiBold)
        color: ThemeManager.palette.accentInk
        horizontalAlignment: Text.AlignHCenter
    }
}
