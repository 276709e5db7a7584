import QtQuick
import QtQuick.Controls
import Vocelle

// The "Brainstorm" window: an ordinary top-level window (no parent window,
// so it is never taken for a sheet). Closing it hides it and ends a
// dictation into it, whose words still come.
ApplicationWindow {
    id: window
    objectName: "brainstorm"
    required property BrainstormWindowController controller

    title: qsTr("Brainstorm")
    width: 620
    height: 560
    minimumWidth: 460
    minimumHeight: 380
    color: ThemeManager.palette.bg
    palette.highlight: ThemeManager.palette.accent
    palette.highlightedText: ThemeManager.palette.accentInk
    palette.window: ThemeManager.palette.bg
    palette.windowText: ThemeManager.palette.ink
    palette.base: ThemeManager.palette.bg
    palette.text: ThemeManager.palette.ink

    onClosing: window.controller.closed()
    onVisibleChanged: if (visible) boardView.focusEditor()
    // Ctrl+W hides it, as closing does.
    Shortcut {
        sequences: [StandardKey.Close]
        onActivated: window.close()
    }

    BrainstormView {
        id: boardView
        anchors.fill: parent
        session: window.controller.session
        onDictate: window.controller.dictate()
    }
}
