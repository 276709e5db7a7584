import QtQuick
import QtQuick.Controls
import Vocelle

// The shortcut recorder: shows `displayText`; a click starts recording, and the
// next key press with the modifiers held becomes the shortcut (`captured`).
// Escape or a second click cancels; bare modifier presses are ignored. The
// press that ends recording reaches nothing else. Recording also ends when
// the keyboard goes elsewhere (another control, another window, another
// page), since the next key press would then never reach the field, and on
// a click anywhere else in the window, a label or a card that takes no
// focus included.
SettingsButton {
    id: root
    property string displayText // the shortcut as shown ("display" is taken by Button)
    property string label // what the shortcut does, as its row names it
    property bool capturing: false
    // The last key pressed while recording cannot be a shortcut: said so in
    // the field until the next key.
    property bool refused: false
    signal captured(int keyCode, int modifiers)

    text: !capturing ? displayText : refused ? qsTr("That key can't be a shortcut") : qsTr("Press shortcut…")
    font: ThemeManager.typography.mono(12, Font.DemiBold)
    implicitWidth: Math.max(110, implicitContentWidth + leftPadding + rightPadding)
    focusPolicy: Qt.StrongFocus
    // Named by what it does, then the keys: "Dictate shortcut: Shift+Super+Space".
    Accessible.name: qsTr("%1 shortcut: %2").arg(label).arg(text)
    Accessible.description: qsTr("Click, then press the new shortcut")

    function start() {
        refused = false
        capturing = true
        forceActiveFocus()
    }
    function stop() {
        capturing = false
        refused = false
    }

    onClicked: capturing ? stop() : start()

    // While recording, a press anywhere in the window outside the field
    // ends it, and goes on to whatever it was meant for.
    property Item pressWatch: null
    onCapturingChanged: {
        if (pressWatch) {
            pressWatch.destroy()
            pressWatch = null
        }
        if (capturing && root.Window.contentItem)
            pressWatch = pressWatchComponent.createObject(root.Window.contentItem)
    }
    Component {
        id: pressWatchComponent
        MouseArea {
            anchors.fill: parent
            z: 1000000
            acceptedButtons: Qt.AllButtons
            onPressed: mouse => {
                mouse.accepted = false
                if (!root.contains(mapToItem(root, mouse.x, mouse.y)))
                    root.stop()
            }
        }
    }
    // Leaving the page ends recording, so the shortcuts come back.
    Component.onDestruction: if (capturing) stop()
    onActiveFocusChanged: if (!activeFocus && capturing) stop()
    Connections {
        target: root.Window.window
        function onActiveChanged() {
            if (root.capturing && !root.Window.window.active)
                root.stop()
        }
    }

    // No other shortcut of the window fires while recording.
    Keys.onShortcutOverride: event => { if (capturing) event.accepted = true }
    // One key press while recording; true when it ended the recording.
    function press(nativeScanCode, key, modifiers) {
        if (HotKeyCapture.isModifier(key))
            return false // the key that goes with it comes next
        const code = HotKeyCapture.keyCode(nativeScanCode, key, modifiers)
        if (code === 53 || key === Qt.Key_Escape) { // 53: Escape
            stop()
            return true
        }
        if (code < 0) {
            refused = true // a key the settings cannot hold: recording goes on
            return false
        }
        root.captured(code, HotKeyCapture.modifierMask(modifiers))
        stop()
        return true
    }
    Keys.onPressed: event => {
        if (!capturing)
            return
        event.accepted = true
        press(event.nativeScanCode, event.key, event.modifiers)
    }
    Keys.onReleased: event => { if (capturing) event.accepted = true }
}
