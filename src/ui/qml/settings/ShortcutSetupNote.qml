import QtQuick
import Vocelle

// What a Wayland desktop needs set up for the dictation shortcut: the note,
// the lines to add (selectable) and a button that copies them.
Column {
    id: root
    property string note
    property string lines

    visible: lines.length > 0
    width: parent ? parent.width : implicitWidth
    spacing: 6

    SettingNote {
        width: root.width
        symbol: "keyboard"
        text: root.note
    }
    Rectangle {
        width: root.width
        height: linesText.implicitHeight + 16
        radius: 6
        color: ThemeManager.palette.card
        border.color: ThemeManager.palette.line
        TextEdit {
            id: linesText
            objectName: "shortcutSetupLines"
            x: 8
            y: 8
            width: parent.width - 16
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.WrapAtWordBoundaryOrAnywhere
            text: root.lines
            font.family: "DejaVu Sans Mono"
            font.pixelSize: ThemeManager.typography.scaled(11.5)
            color: ThemeManager.palette.ink
            Accessible.role: Accessible.StaticText
            Accessible.name: root.lines
        }
    }
    SettingsButton {
        objectName: "copyShortcutSetup"
        text: PlatformWording.shortcutCopyLines
        Accessible.name: PlatformWording.shortcutCopyLinesName
        onClicked: Pasteboard.copy(root.lines)
    }
}
