import QtQuick
import QtQuick.Window
import Vocelle

// The frame of every sheet: a modal dialog window over its parent window
// that closes unsaved when the application asks sheets to close (before it
// quits or restarts). Escape cancels (`rejected`), Return is the default
// action (`accepted`); the sheet's content decides what they do.
Window {
    id: sheet
    default property alias content: body.data
    signal accepted()
    signal rejected()
    // Off while Return belongs to a multi-line editor of the sheet.
    property bool returnAccepts: true

    modality: Qt.WindowModal
    flags: Qt.Dialog
    color: ThemeManager.palette.bg
    minimumWidth: 360
    minimumHeight: 200

    Connections {
        target: AppDelegate
        function onCloseSheets() { sheet.close() }
    }
    // The window under the sheet takes no input while it shows: a click
    // there that makes it active (the window manager's focus on click) hands
    // the keyboard straight back to the sheet.
    Connections {
        target: sheet.visible ? sheet.transientParent : null
        function onActiveChanged() {
            if (sheet.transientParent.active)
                sheet.requestActivate()
        }
    }
    Shortcut {
        sequence: "Escape"
        onActivated: sheet.rejected()
    }
    // Ctrl+W does what closing the sheet's window does.
    Shortcut {
        sequences: [StandardKey.Close]
        onActivated: sheet.close()
    }
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: sheet.returnAccepts
        onActivated: sheet.accepted()
    }
    Item {
        id: body
        anchors.fill: parent
    }
}
