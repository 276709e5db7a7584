import QtQuick
import Vocelle

// A command at the foot of the sidebar (Quit, Restart): drawn like a screen's
// row, but a button; `accent` marks the one to take now, `hint` shows its
// keys at the right.
Rectangle {
    id: button
    property string text
    property string symbol
    property string hint
    property bool accent: false
    signal clicked()

    implicitHeight: Math.max(30, label.implicitHeight + 12)
    radius: 7
    color: accent ? ThemeManager.alpha(ThemeManager.palette.accent, press.pressed ? 0.26 : hover.hovered ? 0.22 : 0.16)
                  : press.pressed ? ThemeManager.alpha(ThemeManager.palette.ink, 0.09)
                  : hover.hovered ? ThemeManager.alpha(ThemeManager.palette.ink, 0.05) : "transparent"
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.description: hint
    Accessible.onPressAction: button.clicked()
    Keys.onSpacePressed: button.clicked()
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()

    Symbol {
        id: icon
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        symbol: button.symbol
        size: ThemeManager.typography.scaled(15)
        color: button.accent ? ThemeManager.palette.accent : ThemeManager.palette.ink2
    }
    ZText {
        id: label
        anchors.left: icon.right
        anchors.leftMargin: 9
        anchors.right: keys.left
        anchors.rightMargin: keys.visible ? 6 : 0
        anchors.verticalCenter: parent.verticalCenter
        text: button.text
        font: ThemeManager.typography.display(13, Font.Medium)
        color: button.accent ? ThemeManager.palette.accent : ThemeManager.palette.ink2
        wrapMode: Text.Wrap
        Accessible.ignored: true
    }
    TextMetrics {
        id: oneLine
        font: label.font
        text: button.text
    }
    ZText {
        id: keys
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        // Only where the name still fits on one line beside it.
        visible: button.hint.length > 0
                 && label.x + oneLine.advanceWidth + 6 + implicitWidth + anchors.rightMargin <= button.width
        width: visible ? implicitWidth : 0
        text: button.hint
        font: ThemeManager.typography.mono(10.5, Font.Medium)
        color: ThemeManager.palette.ink3
        Accessible.ignored: true
    }

    HoverHandler { id: hover }
    TapHandler {
        id: press
        onTapped: button.clicked()
    }
    Rectangle {
        anchors.fill: parent
        radius: parent.radius
        color: "transparent"
        border.width: button.activeFocus ? 2 : 0
        border.color: ThemeManager.palette.accent
    }
}
