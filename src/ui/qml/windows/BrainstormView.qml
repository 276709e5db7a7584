import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vocelle

// The content of the Brainstorm window: title and word count, one large
// editor, and Dictate / Polish / Copy all / Clear. Every change the editor
// did not make itself (dictation, Polish, Clear) goes in as one undoable
// edit, so Ctrl+Z brings back the words from before it.
Rectangle {
    id: view
    required property BrainstormSession session
    signal dictate()

    readonly property bool busy: session.dictating || session.transcribing || session.polishing

    color: ThemeManager.palette.bg

    // Text a screen reader reads as it stands.
    component ReadText: ZText {
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    // The ring a control wears while it has the keyboard focus.
    component FocusRing: Rectangle {
        required property Item control
        anchors.fill: parent
        anchors.margins: -3
        radius: height / 2
        color: "transparent"
        border.width: 2
        border.color: ThemeManager.palette.ink
        visible: control.visualFocus
    }

    // A notice over the bottom of the editor.
    component NoticeCapsule: Rectangle {
        id: capsule
        property alias text: noticeText.text
        property bool busy: false
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 14
        width: notice.implicitWidth + 28
        height: notice.implicitHeight + 16
        radius: Math.min(height / 2, 18)
        color: ThemeManager.palette.card
        border.width: 1
        border.color: ThemeManager.palette.line

        Row {
            id: notice
            anchors.centerIn: parent
            spacing: 8
            BusyIndicator {
                visible: capsule.busy
                anchors.verticalCenter: parent.verticalCenter
                width: 14
                height: 14
                padding: 0
                running: capsule.busy && capsule.visible
                palette.dark: ThemeManager.palette.ink2
            }
            ReadText {
                id: noticeText
                anchors.verticalCenter: parent.verticalCenter
                // Wraps rather than running past a narrow window's edges.
                width: Math.min(implicitWidth, capsule.parent.width - 56 - (capsule.busy ? 22 : 0))
                wrapMode: Text.Wrap
                font: ThemeManager.typography.display(12, Font.Medium)
                color: ThemeManager.palette.ink2
            }
        }
    }

    // The editor takes the keyboard whenever the window comes up.
    function focusEditor() { editor.forceActiveFocus() }

    component Pill: AbstractButton {
        id: pill
        property string symbol
        property color fill
        property color ink
        property bool spinning: false
        hoverEnabled: true
        ToolTip.visible: hovered
        ToolTip.delay: 600
        Accessible.role: Accessible.Button
        leftPadding: 16
        rightPadding: 16
        topPadding: 9
        bottomPadding: 9
        background: Rectangle {
            radius: height / 2
            color: pill.fill
            FocusRing { control: pill }
        }
        contentItem: Row {
            spacing: 7
            Item {
                width: 15
                height: 15
                anchors.verticalCenter: parent.verticalCenter
                Symbol {
                    anchors.centerIn: parent
                    visible: !pill.spinning
                    symbol: pill.symbol
                    color: pill.ink
                    size: 15
                }
                BusyIndicator {
                    anchors.fill: parent
                    visible: pill.spinning
                    running: pill.spinning
                    padding: 0
                    palette.dark: pill.ink
                }
            }
            ZText {
                anchors.verticalCenter: parent.verticalCenter
                text: pill.text
                font: ThemeManager.typography.display(13, Font.DemiBold)
                color: pill.ink
            }
        }
    }

    component IconButton: AbstractButton {
        id: icon
        property string symbol
        hoverEnabled: true
        ToolTip.visible: hovered
        ToolTip.delay: 600
        ToolTip.text: text
        Accessible.role: Accessible.Button
        Accessible.name: text
        implicitWidth: 26
        implicitHeight: 26
        opacity: enabled ? 1 : 0.5
        background: Item {
            FocusRing { control: icon }
        }
        contentItem: Item {
            Symbol {
                anchors.centerIn: parent
                symbol: icon.symbol
                color: ThemeManager.palette.ink2
                size: 15
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // Header.
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 18
            Layout.rightMargin: 18
            Layout.topMargin: 12
            Layout.bottomMargin: 12
            spacing: 10

            Symbol {
                symbol: "brain.head.profile"
                color: ThemeManager.palette.plum
                size: 16
            }
            Column {
                spacing: 1
                ReadText {
                    text: qsTr("Brainstorm")
                    font: ThemeManager.typography.display(15, Font.DemiBold)
                    Accessible.role: Accessible.Heading
                }
                ReadText {
                    text: qsTr("Ramble it out, then polish · on-device")
                    font: ThemeManager.typography.mono(10, Font.Medium)
                    color: ThemeManager.palette.ink3
                }
            }
            Item { Layout.fillWidth: true }
            ReadText {
                objectName: "wordCount"
                text: qsTr("%1 words").arg(view.session.wordCount)
                font: ThemeManager.typography.mono(10.5, Font.Medium)
                color: ThemeManager.palette.ink3
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: ThemeManager.palette.line
        }

        // The editor, its placeholder and the polishing notice.
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ScrollView {
                id: scroller
                anchors.fill: parent
                ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

                TextArea {
                    id: editor
                    objectName: "editor"
                    leftPadding: 18
                    rightPadding: 18
                    topPadding: 14
                    bottomPadding: 14
                    wrapMode: TextEdit.Wrap
                    textFormat: TextEdit.PlainText
                    readOnly: view.busy
                    activeFocusOnPress: !view.busy
                    selectByMouse: true
                    font: ThemeManager.typography.display(15, Font.Normal)
                    color: ThemeManager.palette.ink
                    selectionColor: ThemeManager.palette.accent
                    selectedTextColor: ThemeManager.palette.accentInk
                    background: null
                    Accessible.name: qsTr("Brainstorm text")

                    Component.onCompleted: text = view.session.text
                    onTextChanged: if (text !== view.session.text) view.session.text = text

                    Connections {
                        target: view.session
                        function onTextChanged() {
                            if (editor.text !== view.session.text)
                                EditorText.replaceAll(editor.textDocument, view.session.text)
                        }
                    }
                }
            }

            ReadText {
                objectName: "placeholder"
                visible: view.session.text.length === 0 && !view.session.dictating
                anchors.fill: parent
                leftPadding: 22
                rightPadding: 22
                topPadding: 18
                bottomPadding: 18
                wrapMode: Text.Wrap
                text: qsTr("Press the mic and just talk — get every half-formed thought out, out of order is fine. When you're done, hit Polish and Vocelle will organize it into clean text.")
                font: ThemeManager.typography.display(14, Font.Normal)
                color: ThemeManager.palette.ink3
            }

            NoticeCapsule {
                objectName: "polishingNotice"
                visible: view.session.polishing
                busy: true
                text: view.session.progress ?? qsTr("Organizing your brainstorm…")
            }
            // What a polish that changed nothing found.
            NoticeCapsule {
                objectName: "polishNotice"
                visible: !view.session.polishing && view.session.notice.length > 0
                text: view.session.notice
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: ThemeManager.palette.line
        }

        // Toolbar.
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: toolbar.implicitHeight + 24
            color: ThemeManager.palette.side

            RowLayout {
                id: toolbar
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                anchors.topMargin: 12
                anchors.bottomMargin: 12
                spacing: 10

                Pill {
                    objectName: "dictate"
                    text: view.session.dictating ? qsTr("Stop") : qsTr("Dictate")
                    symbol: view.session.dictating ? "stop.fill" : "mic.fill"
                    fill: view.session.dictating ? ThemeManager.palette.live : ThemeManager.palette.accent
                    ink: ThemeManager.palette.accentInk
                    enabled: !view.session.polishing
                    opacity: enabled ? 1 : 0.5
                    ToolTip.text: view.session.dictating ? qsTr("Stop dictating") : qsTr("Dictate into the box")
                    Accessible.name: view.session.dictating ? qsTr("Stop dictating") : qsTr("Dictate")
                    onClicked: view.dictate()
                }
                Pill {
                    objectName: "polish"
                    text: qsTr("Polish")
                    symbol: "sparkles"
                    fill: ThemeManager.palette.plum
                    ink: ThemeManager.palette.plumInk
                    spinning: view.session.polishing
                    enabled: view.session.canPolish
                    opacity: enabled ? 1 : 0.5
                    ToolTip.text: qsTr("Organize the whole block into clean text")
                    Accessible.name: qsTr("Polish")
                    onClicked: view.session.startPolish()
                }
                Item { Layout.fillWidth: true }
                IconButton {
                    objectName: "copyAll"
                    text: qsTr("Copy all")
                    symbol: "doc.on.doc"
                    enabled: view.session.text.length > 0
                    onClicked: Pasteboard.copy(view.session.text)
                }
                IconButton {
                    objectName: "clear"
                    text: qsTr("Clear")
                    symbol: "trash"
                    enabled: view.session.text.length > 0 && !view.busy
                    onClicked: view.session.text = ""
                }
            }
        }
    }
}
