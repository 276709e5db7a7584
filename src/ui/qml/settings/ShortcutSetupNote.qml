import QtQuick
import Vocelle

// What a Wayland desktop needs set up for the dictation shortcut: the note,
// the lines to add and a button that copies them.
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
        // Each line wraps between its words, under a hanging indent, and
        // never inside one ("--no-repeat", a path that fits on a line of
        // its own); a longer path goes on after a "/". The glue shows
        // nothing but would be copied with a selection, so the lines are
        // shown, not selectable: Copy takes them as written.
        TextEdit {
            id: linesText
            objectName: "shortcutSetupLines"
            x: 8
            y: 8
            width: parent.width - 16
            readOnly: true
            selectByMouse: false
            activeFocusOnPress: false
            textFormat: TextEdit.RichText
            wrapMode: TextEdit.WrapAtWordBoundaryOrAnywhere
            text: root.shown(root.lines, width)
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

    FontMetrics {
        id: metrics
        font: linesText.font
    }
    function shown(lines, width) {
        metrics.font // again whenever the font changes
        const indent = Math.ceil(metrics.advanceWidth("  "))
        const room = width - indent
        const glued = word => {
            const joined = word.replace(/-/g, "-\u2060")
            return metrics.advanceWidth(word) <= room ? joined.replace(/\//g, "/\u2060") : joined
        }
        const escaped = text => text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
        return lines.split("\n").map(line => "<p style=\"margin-top:0; margin-bottom:0; margin-left:" + indent
                                             + "px; text-indent:-" + indent + "px\">"
                                             + escaped(line.split(" ").map(glued).join(" ")) + "</p>").join("")
    }
}
