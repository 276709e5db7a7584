import QtQuick
import QtQuick.Controls
import Vocelle

// Edits one snippet's cue and expansion; `saved` once the store holds them.
SheetWindow {
    id: sheet
    property string original
    property string initialTrigger
    property string initialExpansion
    signal saved()

    title: qsTr("Edit snippet")
    width: 460
    height: column.implicitHeight + 40
    minimumWidth: 460
    minimumHeight: column.implicitHeight + 40

    SnippetEditor {
        id: editor
        original: sheet.original
        trigger: cue.text
        expansion: expansion.text
    }

    function save() {
        if (!editor.canSave)
            return
        if (editor.save()) {
            sheet.saved()
            sheet.close()
        }
    }
    onAccepted: save()
    onRejected: close()
    // Return inside the expansion starts a new line; Ctrl+Return saves there too.
    Shortcut {
        sequences: ["Ctrl+Return", "Ctrl+Enter"]
        onActivated: sheet.save()
    }

    Column {
        id: column
        x: 20
        y: 20
        width: parent.width - 40
        spacing: 12
        ZText {
            text: qsTr("Edit snippet")
            font: ThemeManager.typography.display(17, Font.DemiBold)
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Column {
            width: parent.width
            spacing: 4
            CapsLabel { text: qsTr("Cue you'll say") }
            FieldBox {
                id: cue
                objectName: "cue"
                width: parent.width
                fieldRadius: 6
                text: sheet.initialTrigger
                placeholderText: qsTr("insert my calendar link")
                font: ThemeManager.typography.mono(13, Font.Medium)
                focus: true
                Accessible.name: qsTr("Cue you'll say")
            }
        }
        Column {
            width: parent.width
            spacing: 4
            CapsLabel { text: qsTr("Expands to") }
            EditorBox {
                id: expansion
                objectName: "expansion"
                width: parent.width
                height: 110
                fieldRadius: 6
                text: sheet.initialExpansion
                accessibleName: qsTr("Expands to")
            }
        }
        ZText {
            objectName: "problem"
            width: parent.width
            visible: editor.problem.length > 0
            text: editor.problem
            color: ThemeManager.palette.warn
            wrapMode: Text.Wrap
        }
        Row {
            anchors.right: parent.right
            spacing: 8
            SheetButton {
                objectName: "cancel"
                text: qsTr("Cancel")
                onClicked: sheet.close()
            }
            SheetButton {
                objectName: "save"
                text: qsTr("Save")
                prominent: true
                enabled: editor.canSave
                onClicked: sheet.save()
            }
        }
    }
}
