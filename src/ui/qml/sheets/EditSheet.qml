import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vocelle

// "Edit & teach": correct the text of one saved dictation. The correction
// replaces the saved text and, when it fixes a misheard word, teaches the
// dictionary; what was learned shows with an Undo for 3 s.
SheetWindow {
    id: sheet
    objectName: "editSheet"
    property alias entryId: edit.entryId
    // The sheet is finished (saved, undone or cancelled).
    signal done()

    title: qsTr("Edit & teach")
    width: 480
    height: Math.max(minimumHeight, column.implicitHeight + 40)
    minimumHeight: column.implicitHeight + 40

    EditSheetModel {
        id: edit
        model: DictationModel
    }

    function finish() {
        sheet.done()
        sheet.close()
    }
    function save() {
        if (!edit.canSave)
            return
        edit.text = editor.text
        const result = edit.save()
        if (result === EditSheetModel.Close)
            finish()
        else if (result === EditSheetModel.ShowLearned)
            closeLater.createObject(sheet).start()
    }

    onRejected: finish()
    onAccepted: save()
    returnAccepts: !editor.activeFocus
    Shortcut {
        sequences: ["Ctrl+Return", "Ctrl+Enter"]
        onActivated: sheet.save()
    }

    // Each save that learned something closes the sheet 3 s later.
    Component {
        id: closeLater
        Timer {
            interval: 3000
            onTriggered: {
                destroy()
                sheet.finish()
            }
        }
    }

    ColumnLayout {
        id: column
        x: 20
        y: 20
        width: parent.width - 40
        spacing: 12

        ZText {
            Layout.fillWidth: true
            text: qsTr("Edit & teach")
            font: ThemeManager.typography.display(17, Font.DemiBold)
            wrapMode: Text.Wrap
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        ZText {
            Layout.fillWidth: true
            text: qsTr("Fix any mistakes — Vocelle learns from your corrections to transcribe better next time.")
            font: ThemeManager.typography.display(12, Font.Normal)
            color: ThemeManager.palette.ink2
            wrapMode: Text.Wrap
        }
        ScrollView {
            Layout.fillWidth: true
            Layout.preferredHeight: Math.max(130, Math.min(260, editor.implicitHeight))
            // The sheet opens with the text ready to edit.
            focus: true
            background: Rectangle {
                radius: 8
                color: ThemeManager.palette.cardHi
                border.width: editor.activeFocus ? 2 : 1
                border.color: editor.activeFocus ? ThemeManager.palette.accent : ThemeManager.palette.lineHi
            }
            TextArea {
                id: editor
                objectName: "editor"
                text: edit.text
                onTextChanged: edit.text = text
                padding: 8
                wrapMode: TextEdit.Wrap
                font: ThemeManager.typography.display(14, Font.Normal)
                color: ThemeManager.palette.ink
                selectionColor: ThemeManager.alpha(ThemeManager.palette.accent, 0.35)
                selectedTextColor: ThemeManager.palette.ink
                background: null
                focus: true
                Accessible.name: qsTr("Dictation text")
            }
        }
        ZText {
            objectName: "heard"
            Layout.fillWidth: true
            visible: edit.raw.length > 0
            text: qsTr("Heard: ") + edit.raw
            font: ThemeManager.typography.mono(11, Font.Medium)
            color: ThemeManager.palette.ink3
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
        }
        ZText {
            objectName: "saveError"
            Layout.fillWidth: true
            visible: edit.error.length > 0
            text: edit.error
            font: ThemeManager.typography.display(12, Font.Medium)
            color: ThemeManager.palette.warn
            wrapMode: Text.Wrap
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }
        RowLayout {
            objectName: "learnedNote"
            Layout.fillWidth: true
            visible: edit.hasLearned
            spacing: 10
            Symbol {
                symbol: "sparkles"
                size: ThemeManager.typography.scaled(13)
                color: ThemeManager.palette.plum
            }
            ZText {
                objectName: "learnedText"
                Layout.fillWidth: true
                text: qsTr("Learned: “") + edit.learnedVariant + qsTr("” → “") + edit.learnedTerm + qsTr("”")
                font: ThemeManager.typography.display(12, Font.DemiBold)
                color: ThemeManager.palette.plum
                wrapMode: Text.Wrap
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            AbstractButton {
                id: undo
                objectName: "undoLearned"
                text: qsTr("Undo")
                focusPolicy: Qt.StrongFocus
                Accessible.role: Accessible.Button
                Accessible.onPressAction: clicked()
                Accessible.name: text
                padding: 2
                contentItem: ZText {
                    text: undo.text
                    font: ThemeManager.typography.display(12, Font.DemiBold)
                    color: ThemeManager.palette.ink2
                    Accessible.ignored: true
                    Rectangle {
                        anchors.bottom: parent.bottom
                        width: parent.width
                        height: 1
                        color: parent.color
                    }
                }
                background: Rectangle {
                    radius: 4
                    color: "transparent"
                    border.width: undo.visualFocus ? 2 : 0
                    border.color: ThemeManager.palette.accent
                }
                onClicked: {
                    edit.undo()
                    sheet.finish()
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Item { Layout.fillWidth: true }
            SheetButton {
                objectName: "cancelButton"
                text: qsTr("Cancel")
                onClicked: sheet.finish()
            }
            SheetButton {
                objectName: "saveButton"
                text: qsTr("Save")
                prominent: true
                enabled: edit.canSave
                onClicked: sheet.save()
            }
        }
    }
}
