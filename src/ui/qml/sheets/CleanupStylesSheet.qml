import QtQuick
import QtQuick.Controls
import Vocelle

// The custom style editor: the saved styles on the left, the selected one's
// name and instructions on the right, with drafting by the on-device model
// and a test run on a sample. Nothing is saved until Save; Done and Escape
// close the sheet and drop unsaved edits.
SheetWindow {
    id: sheet
    objectName: "cleanupStylesSheet"
    title: qsTr("Custom styles")
    width: 860
    height: 640
    minimumWidth: 860
    minimumHeight: 640
    maximumWidth: 860
    maximumHeight: 640
    palette.highlight: ThemeManager.palette.accent
    palette.window: ThemeManager.palette.bg
    palette.windowText: ThemeManager.palette.ink
    palette.base: ThemeManager.palette.card
    palette.text: ThemeManager.palette.ink
    palette.button: ThemeManager.palette.cardHi
    palette.buttonText: ThemeManager.palette.ink
    palette.placeholderText: ThemeManager.palette.ink3
    palette.disabled.buttonText: ThemeManager.palette.ink3
    palette.disabled.button: ThemeManager.palette.card
    palette.disabled.text: ThemeManager.palette.ink3

    property alias model: vm

    CleanupStylesSheetModel {
        id: vm
        session: DictationModel
    }
    // It opens with the keyboard on the chosen style's name, or on "New
    // style" when there is none.
    Component.onCompleted: {
        vm.start()
        if (vm.hasSelected)
            nameField.forceActiveFocus()
        else
            newStyle.forceActiveFocus()
    }
    Timer {
        interval: 2000
        repeat: true
        running: sheet.visible
        onTriggered: vm.refreshAvailability()
    }
    Connections {
        target: AppDelegate
        function onCloseSheets() { vm.cancelDelete() }
    }
    onRejected: {
        if (vm.confirmingDelete)
            vm.cancelDelete()
        else
            sheet.close()
    }
    // Return saves, except in the request field, where it asks for a draft.
    onAccepted: {
        if (vm.confirmingDelete)
            return
        if (request.activeFocus)
            vm.draft()
        else if (vm.canSave)
            vm.saveEdits()
    }
    // Inside the multi-line editors Return is a new line; Ctrl+Return saves.
    Shortcut {
        sequences: ["Ctrl+Return", "Ctrl+Enter"]
        onActivated: if (!vm.confirmingDelete && vm.canSave) vm.saveEdits()
    }

    // A borderless text button in the accent colour.
    component LinkButton: AbstractButton {
        id: link
        property real size: 11
        property int weight: Font.Medium
        property string symbol
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        implicitWidth: face.implicitWidth
        implicitHeight: face.implicitHeight
        Accessible.role: Accessible.Button
        Accessible.name: text
        contentItem: Row {
            id: face
            spacing: 5
            opacity: link.enabled ? (link.hovered ? 0.8 : 1) : 0.45
            Symbol {
                visible: link.symbol.length > 0
                anchors.verticalCenter: parent.verticalCenter
                symbol: link.symbol
                size: ThemeManager.typography.scaled(link.size)
                color: ThemeManager.palette.accent
            }
            ZText {
                anchors.verticalCenter: parent.verticalCenter
                text: link.text
                font: ThemeManager.typography.display(link.size, link.weight)
                color: ThemeManager.palette.accent
            }
        }
        background: FocusRing { shown: link.visualFocus }
    }

    // The keyboard's ring round a borderless control.
    component FocusRing: Rectangle {
        property bool shown: false
        x: -3
        y: -2
        width: parent ? parent.width + 6 : 0
        height: parent ? parent.height + 4 : 0
        radius: 5
        color: "transparent"
        visible: shown
        border.width: 2
        border.color: ThemeManager.palette.accent
    }

    Column {
        anchors.fill: parent

        // ---- header ----
        Item {
            width: parent.width
            height: headerText.implicitHeight + 32
            Column {
                id: headerText
                x: 16
                y: 16
                width: parent.width - 32 - done.width - 16
                spacing: 2
                ZText {
                    text: qsTr("Custom styles")
                    font: ThemeManager.typography.display(16, Font.DemiBold)
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                ZText {
                    width: parent.width
                    text: qsTr("Your own cleanup instructions, saved and named. Pick one in Settings \u2192 Cleanup.")
                    font: ThemeManager.typography.display(11.5, Font.Normal)
                    color: ThemeManager.palette.ink3
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
            SettingsButton {
                id: done
                objectName: "done"
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Done")
                onClicked: sheet.close()
            }
        }
        Rectangle { width: parent.width; height: 1; color: ThemeManager.palette.line }

        // ---- body ----
        Row {
            id: body
            width: parent.width
            height: sheet.height - y

            // The style list.
            Rectangle {
                id: listPane
                width: 232
                height: parent.height
                color: ThemeManager.palette.side

                ListView {
                    id: styleList
                    objectName: "styleList"
                    anchors.fill: parent
                    anchors.bottomMargin: listFooter.height + 1
                    anchors.margins: 8
                    clip: true
                    spacing: 4
                    model: vm.styles
                    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
                    delegate: AbstractButton {
                        id: styleRow
                        required property string styleId
                        required property string name
                        required property string prompt
                        required property string preview
                        readonly property bool chosen: styleId === vm.selection
                        objectName: "styleRow"
                        width: ListView.view.width
                        implicitHeight: rowText.implicitHeight
                        focusPolicy: Qt.StrongFocus
                        Accessible.role: Accessible.Button
                        Accessible.name: name
                        Accessible.description: preview
                        Accessible.selectable: true
                        Accessible.selected: chosen
                        onClicked: vm.selectStyle(styleId)
                        background: Rectangle {
                            radius: 8
                            color: styleRow.chosen
                                   ? ThemeManager.alpha(ThemeManager.palette.accent,
                                                        ThemeManager.palette.scheme === "dark" ? 0.16 : 0.14)
                                   : "transparent"
                            border.width: styleRow.visualFocus ? 2 : 0
                            border.color: ThemeManager.palette.accent
                        }
                        contentItem: Column {
                            id: rowText
                            leftPadding: 11
                            rightPadding: 11
                            topPadding: 9
                            bottomPadding: 9
                            spacing: 2
                            ZText {
                                width: styleRow.width - 22
                                text: styleRow.name
                                font: ThemeManager.typography.display(13, Font.Medium)
                                color: styleRow.chosen ? ThemeManager.palette.accent : ThemeManager.palette.ink
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                            ZText {
                                width: styleRow.width - 22
                                text: styleRow.preview
                                font: ThemeManager.typography.display(11, Font.Normal)
                                color: styleRow.chosen ? ThemeManager.alpha(ThemeManager.palette.accent, 0.8)
                                                       : ThemeManager.palette.ink3
                                wrapMode: Text.Wrap
                                elide: Text.ElideRight
                                maximumLineCount: 2
                            }
                        }
                    }
                }
                ZText {
                    objectName: "noStyles"
                    visible: vm.styles.count === 0
                    x: 19
                    y: 16
                    width: parent.width - 38
                    text: qsTr("No custom styles yet. Create one to teach Vocelle how you want a particular kind of writing to come out.")
                    font: ThemeManager.typography.display(11.5, Font.Normal)
                    color: ThemeManager.palette.ink3
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Rectangle {
                    anchors.bottom: listFooter.top
                    width: parent.width
                    height: 1
                    color: ThemeManager.palette.line
                }
                Item {
                    id: listFooter
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: newStyle.implicitHeight + 20
                    LinkButton {
                        id: newStyle
                        objectName: "newStyle"
                        x: 12
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("New style")
                        symbol: "plus"
                        size: 12.5
                        onClicked: vm.newStyle()
                    }
                    AbstractButton {
                        objectName: "deleteStyle"
                        visible: vm.hasSelected
                        anchors.right: parent.right
                        anchors.rightMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        implicitWidth: 20
                        implicitHeight: 20
                        hoverEnabled: true
                        ToolTip.visible: hovered
                        ToolTip.delay: 600
                        ToolTip.text: qsTr("Delete this style")
                        focusPolicy: Qt.StrongFocus
                        Accessible.role: Accessible.Button
                        Accessible.name: qsTr("Delete \u201c") + vm.selectedName + qsTr("\u201d")
                        contentItem: Symbol {
                            symbol: "trash"
                            size: 15
                            color: ThemeManager.palette.ink3
                        }
                        background: FocusRing { shown: parent.visualFocus }
                        onClicked: vm.askDelete()
                    }
                }
            }
            Rectangle { width: 1; height: parent.height; color: ThemeManager.palette.line }

            // The editor.
            Item {
                id: editorPane
                width: body.width - listPane.width - 1
                height: parent.height

                Column {
                    objectName: "placeholder"
                    visible: !vm.hasSelected
                    anchors.centerIn: parent
                    spacing: 10
                    Symbol {
                        anchors.horizontalCenter: parent.horizontalCenter
                        symbol: "text.append"
                        size: 30
                        color: ThemeManager.palette.ink3
                    }
                    ZText {
                        text: qsTr("Pick a style, or create one")
                        font: ThemeManager.typography.display(14, Font.Medium)
                        color: ThemeManager.palette.ink2
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }

                ScrollView {
                    id: editorScroll
                    objectName: "editorScroll"
                    visible: vm.hasSelected
                    width: parent.width
                    height: parent.height - editorFooter.height - 1
                    contentWidth: availableWidth
                    clip: true

                    Column {
                        x: 16
                        width: editorScroll.availableWidth - 32
                        topPadding: 16
                        bottomPadding: 16
                        spacing: 12

                        // Name
                        Column {
                            width: parent.width
                            spacing: 4
                            CapsLabel {
                                text: qsTr("Name")
                                Accessible.role: Accessible.StaticText
                                Accessible.name: text
                            }
                            TextField {
                                id: nameField
                                objectName: "nameField"
                                width: parent.width
                                placeholderText: qsTr("Client email")
                                font: ThemeManager.typography.display(13, Font.Normal)
                                text: vm.name
                                Accessible.name: qsTr("Name")
                                onTextEdited: vm.name = text
                            }
                        }

                        // Instructions
                        Column {
                            width: parent.width
                            spacing: 4
                            CapsLabel {
                                text: qsTr("Instructions")
                                Accessible.role: Accessible.StaticText
                                Accessible.name: text
                            }
                            Rectangle {
                                width: parent.width
                                height: 116
                                radius: 8
                                color: ThemeManager.palette.cardHi
                                border.width: promptArea.activeFocus ? 2 : 1
                                border.color: promptArea.activeFocus ? ThemeManager.palette.accent : ThemeManager.palette.lineHi
                                ScrollView {
                                    anchors.fill: parent
                                    anchors.margins: 1
                                    TextArea {
                                        id: promptArea
                                        objectName: "promptField"
                                        padding: 8
                                        wrapMode: TextEdit.Wrap
                                        font: ThemeManager.typography.display(13, Font.Normal)
                                        color: ThemeManager.palette.ink
                                        background: null
                                        text: vm.prompt
                                        Accessible.name: qsTr("Instructions")
                                        onTextChanged: if (text !== vm.prompt) vm.prompt = text
                                    }
                                }
                            }
                            ZText {
                                width: parent.width
                                text: qsTr("These replace Vocelle's built-in cleanup instructions when this style is selected.")
                                font: ThemeManager.typography.display(11, Font.Normal)
                                color: ThemeManager.palette.ink3
                                wrapMode: Text.Wrap
                                Accessible.role: Accessible.StaticText
                                Accessible.name: text
                            }
                        }

                        // Example lines
                        Flow {
                            width: parent.width
                            spacing: 6
                            Repeater {
                                model: [qsTr("Keep it short and direct."), qsTr("Use British spelling."),
                                        qsTr("Write it as a friendly email."), qsTr("No greetings or sign-offs.")]
                                delegate: AbstractButton {
                                    id: exampleLine
                                    required property string modelData
                                    objectName: "exampleLine"
                                    text: modelData
                                    hoverEnabled: true
                                    focusPolicy: Qt.StrongFocus
                                    ToolTip.visible: hovered
                                    ToolTip.delay: 600
                                    ToolTip.text: qsTr("Add this line to the instructions")
                                    Accessible.role: Accessible.Button
                                    Accessible.name: text
                                    Accessible.description: qsTr("Add this line to the instructions")
                                    leftPadding: 8
                                    rightPadding: 8
                                    topPadding: 4
                                    bottomPadding: 4
                                    contentItem: ZText {
                                        text: exampleLine.text
                                        font: ThemeManager.typography.display(10.5, Font.Normal)
                                        color: ThemeManager.palette.ink2
                                        maximumLineCount: 1
                                    }
                                    background: Rectangle {
                                        radius: 6
                                        color: exampleLine.hovered ? ThemeManager.palette.cardHi : "transparent"
                                        border.width: exampleLine.visualFocus ? 2 : 1
                                        border.color: exampleLine.visualFocus ? ThemeManager.palette.accent : ThemeManager.palette.lineHi
                                    }
                                    onClicked: vm.appendExample(text)
                                }
                            }
                        }

                        // Write it for me / Tweak it
                        Column {
                            objectName: "writeWithAI"
                            width: parent.width
                            spacing: 6
                            CapsLabel {
                                objectName: "draftLabel"
                                text: vm.prompt.length === 0 ? qsTr("Write it for me") : qsTr("Tweak it")
                                Accessible.role: Accessible.StaticText
                                Accessible.name: text
                            }
                            Row {
                                width: parent.width
                                spacing: 8
                                TextField {
                                    id: request
                                    objectName: "requestField"
                                    width: parent.width - draftButton.width - (draftSpinner.visible ? draftSpinner.width + 8 : 0) - 8
                                    anchors.verticalCenter: parent.verticalCenter
                                    placeholderText: vm.prompt.length === 0
                                        ? qsTr("Describe the writing \u2014 e.g. formal client emails, warm but brief")
                                        : qsTr("What should change? e.g. make it shorter, allow contractions")
                                    font: ThemeManager.typography.display(12.5, Font.Normal)
                                    enabled: vm.modelAvailable && !vm.drafting
                                    text: vm.aiRequest
                                    Accessible.name: vm.prompt.length === 0 ? qsTr("Write it for me") : qsTr("Tweak it")
                                    onTextEdited: vm.aiRequest = text
                                    onAccepted: vm.draft()
                                }
                                SettingsButton {
                                    id: draftButton
                                    objectName: "draftButton"
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: vm.drafting ? qsTr("Writing\u2026")
                                                      : (vm.prompt.length === 0 ? qsTr("Draft") : qsTr("Revise"))
                                    enabled: vm.canDraft
                                    onClicked: vm.draft()
                                }
                                BusyIndicator {
                                    id: draftSpinner
                                    anchors.verticalCenter: parent.verticalCenter
                                    visible: vm.drafting
                                    running: visible
                                    width: 20
                                    height: 20
                                }
                            }
                            Row {
                                objectName: "rewritten"
                                visible: vm.hasPromptBeforeDraft
                                spacing: 8
                                Row {
                                    anchors.verticalCenter: parent.verticalCenter
                                    spacing: 5
                                    Symbol {
                                        anchors.verticalCenter: parent.verticalCenter
                                        symbol: "starburst"
                                        size: ThemeManager.typography.scaled(11)
                                        color: ThemeManager.palette.plum
                                    }
                                    ZText {
                                        text: qsTr("Instructions rewritten")
                                        font: ThemeManager.typography.display(11, Font.Normal)
                                        color: ThemeManager.palette.ink2
                                        Accessible.role: Accessible.StaticText
                                        Accessible.name: text
                                    }
                                }
                                LinkButton {
                                    objectName: "undoDraft"
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: qsTr("Undo")
                                    onClicked: vm.undoDraft()
                                }
                            }
                            SettingNote {
                                objectName: "unavailableNote"
                                visible: !vm.modelAvailable
                                symbol: "info.circle"
                                text: vm.unavailableNote()
                            }
                        }

                        // Try it out
                        Column {
                            objectName: "tryItOut"
                            width: parent.width
                            spacing: 6
                            Item {
                                width: parent.width
                                height: Math.max(tryLabel.implicitHeight, useLast.implicitHeight)
                                CapsLabel {
                                    id: tryLabel
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: qsTr("Try it out")
                                    Accessible.role: Accessible.StaticText
                                    Accessible.name: text
                                }
                                LinkButton {
                                    id: useLast
                                    objectName: "useLastDictation"
                                    anchors.right: parent.right
                                    anchors.verticalCenter: parent.verticalCenter
                                    visible: vm.lastDictation.length > 0 && vm.lastDictation !== vm.sample
                                    text: qsTr("Use my last dictation")
                                    onClicked: vm.useLastDictation()
                                }
                            }
                            Rectangle {
                                width: parent.width
                                height: 54
                                radius: 8
                                color: ThemeManager.palette.cardHi
                                border.width: sampleArea.activeFocus ? 2 : 1
                                border.color: sampleArea.activeFocus ? ThemeManager.palette.accent : ThemeManager.palette.lineHi
                                ScrollView {
                                    anchors.fill: parent
                                    anchors.margins: 1
                                    TextArea {
                                        id: sampleArea
                                        objectName: "sampleField"
                                        padding: 7
                                        wrapMode: TextEdit.Wrap
                                        font: ThemeManager.typography.display(12.5, Font.Normal)
                                        color: ThemeManager.palette.ink
                                        background: null
                                        text: vm.sample
                                        Accessible.name: qsTr("Sample")
                                        onTextChanged: if (text !== vm.sample) vm.sample = text
                                    }
                                }
                            }
                            Item {
                                width: parent.width
                                height: testButton.implicitHeight
                                Row {
                                    spacing: 8
                                    anchors.verticalCenter: parent.verticalCenter
                                    SettingsButton {
                                        id: testButton
                                        objectName: "testButton"
                                        text: vm.testing ? qsTr("Running\u2026") : qsTr("Test this style")
                                        enabled: vm.canTest
                                        onClicked: vm.runTest()
                                    }
                                    BusyIndicator {
                                        anchors.verticalCenter: parent.verticalCenter
                                        visible: vm.testing
                                        running: visible
                                        width: 20
                                        height: 20
                                    }
                                }
                                ZText {
                                    anchors.right: parent.right
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: qsTr("Raw, as if dictated")
                                    font: ThemeManager.typography.display(10.5, Font.Normal)
                                    color: ThemeManager.palette.ink3
                                    Accessible.role: Accessible.StaticText
                                    Accessible.name: text
                                }
                            }
                            Rectangle {
                                objectName: "resultBox"
                                visible: vm.hasResult
                                width: parent.width
                                height: resultColumn.implicitHeight + 20
                                radius: 8
                                color: ThemeManager.palette.card
                                border.width: 1
                                border.color: vm.resultGuarded ? ThemeManager.alpha(ThemeManager.palette.warn, 0.4)
                                                               : ThemeManager.palette.line
                                Column {
                                    id: resultColumn
                                    x: 10
                                    y: 10
                                    width: parent.width - 20
                                    spacing: 5
                                    Item {
                                        width: parent.width
                                        height: Math.max(resultLabel.implicitHeight, copy.implicitHeight)
                                        CapsLabel {
                                            id: resultLabel
                                            anchors.verticalCenter: parent.verticalCenter
                                            text: qsTr("Result")
                                            Accessible.role: Accessible.StaticText
                                            Accessible.name: text
                                        }
                                        CopyButton {
                                            id: copy
                                            anchors.right: parent.right
                                            anchors.verticalCenter: parent.verticalCenter
                                            text: vm.resultText
                                        }
                                    }
                                    TextEdit {
                                        objectName: "resultText"
                                        width: parent.width
                                        readOnly: true
                                        selectByMouse: true
                                        wrapMode: TextEdit.Wrap
                                        textFormat: TextEdit.PlainText
                                        text: vm.resultText
                                        font: ThemeManager.typography.display(12.5, Font.Normal)
                                        color: ThemeManager.palette.ink
                                        selectionColor: ThemeManager.palette.accent
                                        Accessible.role: Accessible.StaticText
                                        Accessible.name: text
                                    }
                                    SettingNote {
                                        objectName: "guardWarning"
                                        visible: vm.resultGuarded
                                        warning: true
                                        symbol: "exclamationmark.triangle.fill"
                                        text: qsTr("Vocelle's guard rejected that output and kept your raw words. These instructions are pushing the model to answer or restate rather than rewrite \u2014 try making them plainer.")
                                    }
                                }
                            }
                        }
                    }
                }

                Rectangle {
                    visible: vm.hasSelected
                    anchors.bottom: editorFooter.top
                    width: parent.width
                    height: 1
                    color: ThemeManager.palette.line
                }
                Item {
                    id: editorFooter
                    visible: vm.hasSelected
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: save.implicitHeight + 22
                    ZText {
                        objectName: "saveState"
                        x: 16
                        anchors.verticalCenter: parent.verticalCenter
                        text: vm.dirty ? qsTr("Unsaved changes") : qsTr("Saved")
                        font: ThemeManager.typography.display(11.5, Font.Normal)
                        color: vm.dirty ? ThemeManager.palette.warn : ThemeManager.palette.ink3
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    Row {
                        anchors.right: parent.right
                        anchors.rightMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 8
                        SettingsButton {
                            objectName: "revert"
                            text: qsTr("Revert")
                            enabled: vm.dirty
                            onClicked: vm.revert()
                        }
                        SettingsButton {
                            id: save
                            objectName: "save"
                            text: qsTr("Save")
                            highlighted: true
                            enabled: vm.canSave
                            onClicked: vm.saveEdits()
                        }
                    }
                }
            }
        }
    }

    Dialog {
        id: deleteAlert
        objectName: "deleteAlert"
        anchors.centerIn: parent
        width: 380
        modal: true
        visible: vm.confirmingDelete
        title: qsTr("Delete \u201c") + vm.confirmDeleteName + qsTr("\u201d?")
        closePolicy: Popup.CloseOnEscape
        ZText {
            width: parent.width
            text: qsTr("The instructions are erased. If this style is the one you're using, cleanup goes back to Polished + bullets.")
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        footer: DialogButtonBox {
            SettingsButton {
                id: keepStyle
                text: qsTr("Cancel")
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
            SettingsButton {
                objectName: "confirmDelete"
                text: qsTr("Delete")
                DialogButtonBox.buttonRole: DialogButtonBox.DestructiveRole
                onClicked: vm.confirmDeletion()
            }
        }
        // The keyboard goes to the harmless answer.
        onOpened: keepStyle.forceActiveFocus(Qt.TabFocusReason)
        onRejected: vm.cancelDelete()
        onClosed: if (vm.confirmingDelete) vm.cancelDelete()
    }
}
