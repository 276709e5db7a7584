import QtQuick
import QtQuick.Controls
import Vocelle

// Edits one dictionary entry's spelling and "sounds like" line; `saved` once
// the store holds the change. A change the store cannot take keeps the sheet
// open with the reason.
SheetWindow {
    id: sheet
    property string original
    property string initialTerm
    property string initialVariants
    signal saved()

    title: qsTr("Edit word")
    width: 440
    minimumWidth: 440
    height: column.implicitHeight + 40
    minimumHeight: column.implicitHeight + 40

    TermEditor {
        id: editor
        original: sheet.original
        term: termField.text
        variants: variantsField.text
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

    Column {
        id: column
        x: 20
        y: 20
        width: parent.width - 40
        spacing: 12
        ZText {
            text: qsTr("Edit word")
            font: ThemeManager.typography.display(17, Font.DemiBold)
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Column {
            width: parent.width
            spacing: 4
            CapsLabel { text: qsTr("Word") }
            FieldBox {
                id: termField
                objectName: "term"
                width: parent.width
                fieldRadius: 6
                text: sheet.initialTerm
                placeholderText: qsTr("Kubernetes")
                font: ThemeManager.typography.mono(13, Font.Medium)
                focus: true
                Accessible.name: qsTr("Word")
            }
        }
        Column {
            width: parent.width
            spacing: 4
            CapsLabel { text: qsTr("Sounds like (comma-separated)") }
            FieldBox {
                id: variantsField
                objectName: "variants"
                width: parent.width
                fieldRadius: 6
                text: sheet.initialVariants
                placeholderText: qsTr("cooper netties, kubernetis")
                Accessible.name: qsTr("Sounds like")
            }
        }
        ZText {
            objectName: "problem"
            width: parent.width
            visible: editor.problem.length > 0
            text: editor.problem
            color: ThemeManager.palette.warn
            wrapMode: Text.Wrap
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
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
