import QtQuick
import QtQuick.Controls
import Vocelle

// The "Ask AI" window: an ordinary top-level window (no parent window, so it
// is never taken for a sheet). Closing it hides it and ends a dictation
// into it, whose words still come.
ApplicationWindow {
    id: window
    objectName: "askAI"
    required property ChatWindowController controller

    title: qsTr("Ask AI")
    width: 520
    height: 640
    minimumWidth: 420
    minimumHeight: 460
    color: ThemeManager.palette.bg
    palette.highlight: ThemeManager.palette.accent
    palette.highlightedText: ThemeManager.palette.accentInk
    palette.window: ThemeManager.palette.bg
    palette.windowText: ThemeManager.palette.ink
    palette.base: ThemeManager.palette.cardHi
    palette.text: ThemeManager.palette.ink
    palette.placeholderText: ThemeManager.palette.ink3

    onClosing: window.controller.closed()
    onVisibleChanged: if (visible) chatView.focusMessage()
    // Ctrl+W hides it, as closing does.
    Shortcut {
        sequences: [StandardKey.Close]
        onActivated: window.close()
    }

    ChatView {
        id: chatView
        anchors.fill: parent
        chat: window.controller.chat
        onNewChat: window.controller.newChat()
        onDictate: window.controller.dictate()
    }
}
