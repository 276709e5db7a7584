import QtQuick
import Vocelle

// One message of the conversation: the user's on the right in the accent
// colour, the assistant's on the left on a card. The text is shown as
// written (no markup) and can be selected and copied.
Item {
    id: row
    required property string text
    required property bool isUser

    // The room a bubble may take: the row less a 40 pt gap and the spacing.
    readonly property real maxBubbleWidth: Math.max(60, width - 40 - 8)

    implicitHeight: bubble.height
    Accessible.role: Accessible.StaticText
    Accessible.name: (isUser ? qsTr("You") : qsTr("Assistant")) + ": " + text

    // The text's own width on one line, to fit short bubbles to their text.
    Text {
        id: measure
        visible: false
        text: row.text
        font: body.font
        textFormat: Text.PlainText
    }

    Rectangle {
        id: bubble
        x: row.isUser ? row.width - width : 0
        width: Math.min(Math.ceil(measure.implicitWidth) + 26 + 1, row.maxBubbleWidth)
        height: body.implicitHeight + 20
        radius: 12
        color: row.isUser ? ThemeManager.palette.accent : ThemeManager.palette.card
        border.width: row.isUser ? 0 : 1
        border.color: ThemeManager.palette.line

        TextEdit {
            id: body
            x: 13
            y: 10
            width: bubble.width - 26
            text: row.text
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            readOnly: true
            selectByMouse: true
            selectByKeyboard: true
            persistentSelection: false
            font: ThemeManager.typography.display(14, Font.Normal)
            color: row.isUser ? ThemeManager.palette.accentInk : ThemeManager.palette.ink
            selectionColor: row.isUser ? ThemeManager.palette.accentInk : ThemeManager.palette.accent
            selectedTextColor: row.isUser ? ThemeManager.palette.accent : ThemeManager.palette.accentInk
            Accessible.ignored: true
        }
    }
}
