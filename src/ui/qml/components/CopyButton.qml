import QtQuick
import QtQuick.Controls
import Vocelle

// Copies `text` to the clipboard and, once the clipboard holds it, shows a
// green check for 1.2 s.
AbstractButton {
    id: root
    property bool copied: false

    enabled: text.length > 0
    implicitWidth: 20
    implicitHeight: 20
    hoverEnabled: true
    ToolTip.visible: hovered
    ToolTip.delay: 600
    ToolTip.text: qsTr("Copy to clipboard")
    Accessible.role: Accessible.Button
    Accessible.name: copied ? qsTr("Copied") : qsTr("Copy to clipboard")

    contentItem: Symbol {
        symbol: root.copied ? "checkmark" : "doc.on.doc"
        color: root.copied ? ThemeManager.palette.green : ThemeManager.palette.ink3
        size: 13
        opacity: root.enabled ? 1 : 0.5
    }
    background: Rectangle {
        radius: 5
        color: "transparent"
        border.width: root.visualFocus ? 1 : 0
        border.color: ThemeManager.palette.accent
    }

    onClicked: {
        if (!Pasteboard.copy(text))
            return
        copied = true
        // Each press schedules its own reset; none is cancelled.
        resetTimer.createObject(root).start()
    }

    Component {
        id: resetTimer
        Timer {
            interval: 1200
            onTriggered: {
                root.copied = false
                destroy()
            }
        }
    }
}
