import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Vocelle

// The personal dictionary: the words Vocelle should spell your way, with what
// they sound like; word packs, import and export, and what you taught lately.
Rectangle {
    id: root
    objectName: "dictionary"
    color: ThemeManager.palette.bg

    // The term whose editor is open, or null.
    property var editing: null
    property var sheetWindow: null
    // Typed or heard words not added yet, an open editor, or the Import or
    // Export panel: the window stays here.
    readonly property bool holdsWork: editing !== null || spelling.text.length > 0 || soundsLike.text.length > 0
                                      || dict.listening || dict.panelOpen
    // Set once the screen's first frame is up: what lies below it (the
    // words, the empty state, the teaching card) is made after that.
    property bool firstFrameShown: false
    Connections {
        target: root.firstFrameShown ? null : root.Window.window
        function onFrameSwapped() { root.firstFrameShown = true }
    }

    DictionaryScreenModel {
        id: dict
        objectName: "dictionaryModel"
        session: DictationModel
        search: searchField.text
        onSpellingFocusRequested: spelling.forceActiveFocus()
        // The model empties the fields after an add and fills in what it heard.
        onNewTermChanged: if (spelling.text !== newTerm) spelling.text = newTerm
        onNewVariantsChanged: if (soundsLike.text !== newVariants) soundsLike.text = newVariants
    }

    // Words learned or added elsewhere meanwhile show when the window comes back.
    ShownAgain { onShown: dict.reload() }

    function openEditor(term, variants) {
        editing = term
        sheetWindow = editorSheet.createObject(root, { original: term, initialTerm: term,
                                                       initialVariants: variants,
                                                       transientParent: root.Window.window })
        sheetWindow.closing.connect(() => root.editing = null)
        sheetWindow.saved.connect(() => dict.reload())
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
        EditTermSheet { }
    }

    ScrollView {
        id: scroll
        objectName: "dictionaryScroll"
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

            // 1. Header.
            // Import and Export beside the title, or under it where there is no room.
            Item {
                id: header
                width: parent.width
                readonly property bool stacked: titles.implicitWidth + actions.implicitWidth + 16 > width
                height: stacked ? titles.height + 12 + actions.height : Math.max(titles.height, actions.height)
                Column {
                    id: titles
                    anchors.bottom: header.stacked ? undefined : parent.bottom
                    spacing: 7
                    CapsLabel { text: qsTr("Your personalization") }
                    ZText {
                        text: qsTr("Dictionary")
                        font: ThemeManager.typography.display(26, Font.DemiBold)
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                }
                Row {
                    id: actions
                    anchors.right: header.stacked ? undefined : parent.right
                    anchors.bottom: parent.bottom
                    spacing: 8
                    OutlineButton {
                        objectName: "importButton"
                        symbol: "square.and.arrow.down"
                        text: qsTr("Import")
                        onClicked: dict.importDictionary()
                    }
                    OutlineButton {
                        objectName: "exportButton"
                        symbol: "square.and.arrow.up"
                        text: qsTr("Export")
                        enabled: dict.wordCount > 0
                        onClicked: dict.exportDictionary()
                    }
                }
            }

            // 2. What the last import or export did (also said to a screen reader).
            Row {
                objectName: "importNote"
                visible: dict.importNote.length > 0
                width: parent.width
                spacing: 6
                Symbol {
                    id: noteMark
                    symbol: dict.importFailed ? "exclamationmark.circle.fill" : "checkmark.circle.fill"
                    color: noteText.color
                    size: ThemeManager.typography.scaled(13)
                }
                ZText {
                    id: noteText
                    width: parent.width - parent.spacing - noteMark.width
                    text: dict.importNote
                    font: ThemeManager.typography.display(12, Font.Medium)
                    color: dict.importFailed ? ThemeManager.palette.warn : ThemeManager.palette.green
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }

            // 3. Counts.
            Grid {
                id: counts
                width: parent.width
                // At least 128 wide, wider with larger text so the labels are not cut short.
                readonly property real minimumCell: 128 * Math.max(1, ThemeManager.comfort.textScale)
                readonly property int cols: Math.max(1, Math.min(4, Math.floor((width + 12) / (minimumCell + 12))))
                readonly property real cellWidth: (width - (cols - 1) * 12) / cols
                columns: cols
                spacing: 12
                StatCard {
                    width: counts.cellWidth
                    value: dict.wordCount
                    label: qsTr("Words")
                    highlight: true
                    tint: ThemeManager.palette.plum
                }
                StatCard {
                    width: counts.cellWidth
                    value: dict.autoCount
                    label: qsTr("Learned automatically")
                }
                StatCard {
                    width: counts.cellWidth
                    value: dict.manualCount
                    label: qsTr("Added by you")
                }
                StatCard {
                    width: counts.cellWidth
                    value: dict.correctionCount
                    label: qsTr("Corrections made")
                }
            }

            // 4. Add a word, typed or taught by voice.
            Rectangle {
                width: parent.width
                height: addColumn.implicitHeight + 28
                radius: 12
                color: ThemeManager.palette.card
                border.width: 1
                border.color: ThemeManager.palette.line
                Column {
                    id: addColumn
                    x: 14
                    y: 14
                    width: parent.width - 28
                    spacing: 10
                    // The sounds-like field and Add stay on the line when the
                    // field's example fits, else they take a line of their own.
                    FontMetrics {
                        id: exampleMetrics
                        font: soundsLike.font
                    }
                    readonly property bool oneLine: {
                        exampleMetrics.font // measured again whenever the font changes
                        return width - mic.width - spelling.width - addWord.width - 30
                            >= exampleMetrics.advanceWidth(soundsLike.placeholderText) + soundsLike.leftPadding
                               + soundsLike.rightPadding + 2
                    }
                    Row {
                        id: firstLine
                        width: parent.width
                        spacing: 10
                        AbstractButton {
                            id: mic
                            objectName: "micButton"
                            anchors.verticalCenter: parent.verticalCenter
                            implicitWidth: 38
                            implicitHeight: 38
                            enabled: !dict.listeningBack
                            focusPolicy: Qt.TabFocus
                            hoverEnabled: true
                            ToolTip.visible: hovered
                            ToolTip.delay: 600
                            ToolTip.text: dict.listening ? qsTr("Stop") : qsTr("Say the word, then type how it should be spelled")
                            Accessible.role: Accessible.Button
                            Accessible.name: dict.listening ? qsTr("Stop listening") : qsTr("Say the word")
                            Accessible.onPressAction: if (enabled) clicked()
                            background: Rectangle {
                                radius: 19
                                color: dict.listening ? ThemeManager.palette.live
                                                      : ThemeManager.alpha(ThemeManager.palette.accent, ThemeManager.palette.dark ? 0.16 : 0.14)
                                // A ring while the keyboard is on it.
                                border.width: mic.visualFocus ? 2 : 0
                                border.color: dict.listening ? ThemeManager.palette.ink : ThemeManager.palette.accent
                            }
                            contentItem: Item {
                                Symbol {
                                    anchors.centerIn: parent
                                    visible: !dict.listeningBack
                                    symbol: dict.listening ? "stop.fill" : "mic.fill"
                                    color: dict.listening ? ThemeManager.palette.accentInk : ThemeManager.palette.accent
                                    size: 15
                                }
                                // Made only while it spins.
                                Loader {
                                    anchors.centerIn: parent
                                    active: dict.listeningBack
                                    sourceComponent: BusyIndicator {
                                        running: true
                                        width: 20
                                        height: 20
                                    }
                                }
                            }
                            onClicked: dict.toggleListening()
                        }
                        FieldBox {
                            id: spelling
                            objectName: "spelling"
                            width: 150
                            anchors.verticalCenter: parent.verticalCenter
                            // What was typed before the screen was last left.
                            Component.onCompleted: text = dict.newTerm
                            onTextChanged: dict.newTerm = text
                            placeholderText: qsTr("Kubernetes")
                            font: ThemeManager.typography.mono(13, Font.Medium)
                            Accessible.name: qsTr("Correct spelling")
                            onAccepted: dict.addTerm()
                        }
                        Row {
                            id: tail
                            parent: addColumn.oneLine ? firstLine : secondLine
                            width: addColumn.oneLine ? firstLine.width - mic.width - spelling.width - 20 : secondLine.width
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 10
                            FieldBox {
                                id: soundsLike
                                objectName: "soundsLike"
                                width: tail.width - addWord.width - 10
                                anchors.verticalCenter: parent.verticalCenter
                                Component.onCompleted: text = dict.newVariants
                                onTextChanged: dict.newVariants = text
                                placeholderText: qsTr("sounds like: cooper netties, kubernetis")
                                Accessible.name: qsTr("Sounds like")
                                onAccepted: dict.addTerm()
                            }
                            FilledButton {
                                id: addWord
                                objectName: "addWord"
                                anchors.verticalCenter: parent.verticalCenter
                                text: qsTr("Add")
                                enabled: dict.canAdd
                                onClicked: dict.addTerm()
                            }
                        }
                    }
                    Item {
                        id: secondLine
                        width: parent.width
                        height: addColumn.oneLine ? 0 : tail.height
                        visible: !addColumn.oneLine
                    }
                    ZText {
                        objectName: "addHint"
                        width: parent.width
                        readonly property bool done: dict.heardNote.indexOf("✓") >= 0
                        text: dict.addHint
                        font: ThemeManager.typography.display(11.5, done ? Font.Medium : Font.Normal)
                        color: done ? ThemeManager.palette.green
                                    : dict.heardNote.length > 0 ? ThemeManager.palette.ink2 : ThemeManager.palette.ink3
                        wrapMode: Text.Wrap
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
            }

            // 5. Word packs.
            Rectangle {
                width: parent.width
                height: packColumn.implicitHeight + 28
                radius: 12
                color: ThemeManager.palette.card
                border.width: 1
                border.color: ThemeManager.palette.line
                Column {
                    id: packColumn
                    x: 14
                    y: 14
                    width: parent.width - 28
                    spacing: 4
                    CapsLabel { text: qsTr("Word packs") }
                    ZText {
                        width: parent.width
                        bottomPadding: 6
                        text: qsTr("Ready-made spellings for a field. Your own words always win, and a pack never adds to your list.")
                        font: ThemeManager.typography.display(11.5, Font.Normal)
                        color: ThemeManager.palette.ink3
                        wrapMode: Text.Wrap
                    }
                    Repeater {
                        model: dict.packs
                        delegate: WordPackEntry {
                            width: packColumn.width
                            open: dict.openPack === packId
                            onSwitched: (id, on) => dict.setPack(id, on)
                            onToggleOpen: id => dict.openPack = dict.openPack === id ? "" : id
                        }
                    }
                }
            }

            // 6. Search, made with the words after the first frame.
            Loader {
                id: searchField
                readonly property string text: item ? item.text : ""
                objectName: "wordSearch"
                width: parent.width
                active: root.firstFrameShown
                asynchronous: true
                visible: dict.wordCount > 0 && status === Loader.Ready
                // A search bar taken away takes its filter with it.
                onVisibleChanged: if (!visible && item) item.text = ""
                sourceComponent: ListSearchField {
                    placeholder: qsTr("Search your words")
                }
            }

            // 7. The words, made over the frames after the first.
            Loader {
                width: parent.width
                active: root.firstFrameShown
                asynchronous: true
                visible: status === Loader.Ready && (dict.ownWords.count > 0 || dict.learnedWords.count > 0)
                sourceComponent: Column {
                    width: column.width
                    spacing: 20
                    Column {
                        width: parent.width
                        spacing: 9
                        visible: dict.ownWords.count > 0
                        CapsLabel { text: qsTr("Your words") }
                        Repeater {
                            model: dict.ownWords
                            delegate: TermRowSlot {
                                width: column.width
                                list: column
                                onEdit: (term, variants) => root.openEditor(term, variants)
                                onRemove: term => dict.remove(term)
                            }
                        }
                    }
                    Column {
                        width: parent.width
                        spacing: 9
                        visible: dict.learnedWords.count > 0
                        CapsLabel { text: qsTr("Learned automatically") }
                        Repeater {
                            model: dict.learnedWords
                            delegate: TermRowSlot {
                                width: column.width
                                list: column
                                onEdit: (term, variants) => root.openEditor(term, variants)
                                onRemove: term => dict.remove(term)
                            }
                        }
                    }
                }
            }
            ZText {
                objectName: "noMatches"
                visible: dict.wordCount > 0 && dict.matchCount === 0
                width: parent.width
                text: visible ? qsTr("No matches for “%1”.").arg(searchField.text) : ""
                color: ThemeManager.palette.ink3
                wrapMode: Text.Wrap
            }
            // Made only while there are no words, after the first frame too.
            Loader {
                objectName: "emptyState"
                active: root.firstFrameShown && dict.wordCount === 0
                visible: dict.wordCount === 0
                asynchronous: true
                width: parent.width
                sourceComponent: EmptyState {
                    width: column.width
                    height: implicitHeight + 30
                    title: qsTr("No words yet")
                    symbol: "character.book.closed"
                    message: qsTr("Add the names, brands, and terms you say often — or correct a dictation and Vocelle learns them for you.")
                }
            }

            // 8. Teaching activity, made only when there is some.
            Loader {
                width: parent.width
                active: root.firstFrameShown && dict.correctionCount > 0
                asynchronous: true
                visible: active
                sourceComponent: Component {
                    Card {
                        objectName: "teachingCard"
                        width: parent.width
                        spacing: 12
                        CapsLabel { text: qsTr("Teaching activity · last 14 days") }
                        DayBars {
                            objectName: "dayBars"
                            width: parent.width
                            height: 48
                            counts: dict.dayCounts
                        }
                        ZText {
                            width: parent.width
                            text: qsTr("Each correction you make trains Vocelle to do better next time.")
                            font: ThemeManager.typography.display(11.5, Font.Normal)
                            color: ThemeManager.palette.ink3
                            wrapMode: Text.Wrap
                        }
                        Repeater {
                            model: dict.recentCorrections
                            delegate: Column {
                                id: correction
                                required property int index
                                required property string from
                                required property string to
                                required property string when
                                width: parent ? parent.width : 0
                                spacing: 12
                                Accessible.role: Accessible.ListItem
                                Accessible.name: from + " " + qsTr("becomes") + " " + to
                                Item {
                                    width: parent.width
                                    height: Math.max(fromText.implicitHeight, whenText.implicitHeight)
                                    Row {
                                        spacing: 10
                                        width: parent.width - whenText.width - 10
                                        ZText {
                                            id: fromText
                                            width: Math.min(implicitWidth, (parent.width - 36) / 2)
                                            text: correction.from
                                            font: ThemeManager.typography.mono(12, Font.Medium)
                                            color: ThemeManager.palette.ink3
                                            elide: Text.ElideRight
                                            maximumLineCount: 1
                                            // Struck through: the words as they were.
                                            Rectangle {
                                                width: Math.min(parent.implicitWidth, parent.width)
                                                height: 1
                                                y: parent.height / 2
                                                color: ThemeManager.palette.ink3
                                            }
                                        }
                                        Symbol {
                                            anchors.verticalCenter: fromText.verticalCenter
                                            symbol: "arrow.right"
                                            color: ThemeManager.palette.ink3
                                            size: 11
                                        }
                                        ZText {
                                            width: Math.min(implicitWidth, (parent.width - 36) / 2)
                                            text: correction.to
                                            font: ThemeManager.typography.mono(12, Font.Medium)
                                            elide: Text.ElideRight
                                            maximumLineCount: 1
                                        }
                                    }
                                    ZText {
                                        id: whenText
                                        anchors.right: parent.right
                                        text: correction.when
                                        font: ThemeManager.typography.mono(10.5, Font.Medium)
                                        color: ThemeManager.palette.ink3
                                    }
                                }
                                Rectangle {
                                    visible: correction.index < dict.recentCorrections.count - 1
                                    width: parent.width
                                    height: 1
                                    color: ThemeManager.palette.line
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    Component.onCompleted: dict.reload()
}
