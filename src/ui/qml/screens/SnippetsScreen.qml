import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Vocelle

// Spoken cues and the text each expands to: add, find, edit and delete.
Rectangle {
    id: root
    objectName: "snippets"
    color: ThemeManager.palette.bg

    // The cue of the snippet whose editor is open, or null.
    property var editing: null
    property var sheetWindow: null
    // A snippet typed but not added, or an open editor: the window stays here.
    readonly property bool holdsWork: editing !== null || newTrigger.text.length > 0 || newExpansion.text.length > 0

    SnippetsScreenModel {
        id: snippets
        objectName: "snippetsModel"
        search: searchField.text
    }
    // Words learned or snippets added elsewhere meanwhile show when the
    // window comes back.
    ShownAgain { onShown: snippets.reload() }

    function openEditor(trigger, expansion) {
        editing = trigger
        sheetWindow = editorSheet.createObject(root, { original: trigger, initialTrigger: trigger,
                                                       initialExpansion: expansion,
                                                       transientParent: root.Window.window })
        sheetWindow.closing.connect(() => root.editing = null)
        sheetWindow.saved.connect(() => snippets.reload())
        sheetWindow.show()
    }
    onEditingChanged: {
        if (editing === null && sheetWindow) {
            sheetWindow.destroy()
            sheetWindow = null
        }
    }
    Connections {
        target: AppDelegate
        function onCloseSheets() { root.editing = null }
    }
    Component {
        id: editorSheet
        EditSnippetSheet { }
    }

    ScrollView {
        id: scroll
        anchors.fill: parent
        contentWidth: availableWidth
        clip: true

        Column {
            id: column
            x: 30
            width: scroll.availableWidth - 60
            topPadding: 30
            bottomPadding: 30
            spacing: 20

            Column {
                width: parent.width
                spacing: 7
                CapsLabel { text: qsTr("Your personalization") }
                ZText {
                    text: qsTr("Snippets")
                    font: ThemeManager.typography.display(26, Font.DemiBold)
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                ZText {
                    width: Math.min(560, parent.width)
                    text: qsTr("Speak a cue and Vocelle pastes the full text in its place — a scheduling link, an intro, a signature, a canned answer. Cues are matched on your cleaned words, so pick something distinctive you wouldn't say by accident.")
                    font: ThemeManager.typography.display(12.5, Font.Normal)
                    color: ThemeManager.palette.ink2
                    wrapMode: Text.Wrap
                }
            }

            Card {
                width: parent.width
                spacing: 10
                CapsLabel { text: qsTr("New snippet") }
                FieldBox {
                    id: newTrigger
                    objectName: "newTrigger"
                    width: parent.width
                    placeholderText: qsTr("Cue you'll say — e.g. insert my calendar link")
                    font: ThemeManager.typography.mono(13, Font.Medium)
                    Accessible.name: qsTr("Cue")
                    // What was typed before the screen was last left.
                    Component.onCompleted: text = snippets.newTrigger
                    onTextChanged: snippets.newTrigger = text
                }
                ZText {
                    text: qsTr("Expands to")
                    font: ThemeManager.typography.display(11, Font.Normal)
                    color: ThemeManager.palette.ink3
                }
                EditorBox {
                    id: newExpansion
                    objectName: "newExpansion"
                    width: parent.width
                    height: 66
                    accessibleName: qsTr("Expands to")
                    Component.onCompleted: text = snippets.newExpansion
                    onTextChanged: snippets.newExpansion = text
                }
                Item {
                    width: parent.width
                    height: addButton.height
                    FilledButton {
                        id: addButton
                        objectName: "addSnippet"
                        anchors.right: parent.right
                        verticalPadding: 9
                        text: qsTr("Add snippet")
                        enabled: snippets.canStore(newTrigger.text, newExpansion.text)
                        onClicked: {
                            // Only what was stored leaves the fields.
                            if (snippets.add(newTrigger.text, newExpansion.text)) {
                                newTrigger.text = ""
                                newExpansion.text = ""
                            }
                        }
                    }
                }
            }

            ListSearchField {
                id: searchField
                objectName: "snippetSearch"
                width: parent.width
                visible: snippets.total >= 5
                placeholder: qsTr("Search your snippets")
                // A search bar taken away takes its filter with it.
                onVisibleChanged: if (!visible) text = ""
            }

            EmptyState {
                objectName: "emptyState"
                visible: snippets.total === 0
                width: parent.width
                title: qsTr("No snippets yet")
                symbol: "text.badge.plus"
                message: qsTr("Add the phrases you retype all day. Say the cue mid-dictation and the full text lands instead.")
            }

            Column {
                width: parent.width
                spacing: 9
                visible: snippets.total > 0
                CapsLabel {
                    objectName: "countLabel"
                    text: snippets.total === 1 ? qsTr("%1 snippet").arg(snippets.total)
                                               : qsTr("%1 snippets").arg(snippets.total)
                }
                Repeater {
                    model: snippets
                    delegate: SnippetRow {
                        width: column.width
                        list: column
                        onEdit: (trigger, expansion) => root.openEditor(trigger, expansion)
                        onRemove: trigger => snippets.remove(trigger)
                    }
                }
                ZText {
                    objectName: "noMatches"
                    visible: snippets.count === 0
                    width: parent.width
                    text: qsTr("No matches for “%1”.").arg(searchField.text)
                    color: ThemeManager.palette.ink3
                    wrapMode: Text.Wrap
                }
            }
        }
    }

    Component.onCompleted: snippets.reload()
}
