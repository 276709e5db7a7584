import QtQuick
import QtQuick.Controls
import Vocelle

// The "?" beside a setting: opens its longer explanation below the button.
AbstractButton {
    id: root
    property string topic
    // `text` (the explanation) is the button's own text property.
    property alias shown: popover.visible
    readonly property real popoverWidth: 320 * ThemeManager.comfort.textScale

    implicitWidth: face.implicitWidth
    implicitHeight: face.implicitHeight
    hoverEnabled: true
    ToolTip.visible: hovered && !popover.visible
    ToolTip.delay: 600
    ToolTip.text: qsTr("More about this setting")
    Accessible.role: Accessible.Button
    Accessible.name: qsTr("More about ") + topic
    Accessible.description: text

    contentItem: Symbol {
        id: face
        symbol: "questionmark.circle"
        size: ThemeManager.typography.scaled(12) + 2
        color: ThemeManager.palette.ink3
    }
    background: null
    onClicked: popover.visible ? popover.close() : popover.open()

    Popup {
        id: popover
        // A press on the button itself leaves the explanation to the
        // button's click, which closes it; a press anywhere else closes it.
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
        y: root.height + 4
        x: Math.min(0, (root.Window.window ? root.Window.window.width : 10000) - root.mapToItem(null, 0, 0).x
                        - width - 8)
        width: root.popoverWidth + 2 * padding
        padding: 14
        background: Rectangle {
            color: ThemeManager.palette.card
            border.width: 1
            border.color: ThemeManager.palette.line
            radius: 8
        }
        contentItem: ZText {
            objectName: "explanation"
            text: root.text
            font: ThemeManager.typography.display(12.5, Font.Normal)
            wrapMode: Text.Wrap
        }
    }
}
