import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vocelle

// The content of the Ask AI window: a header with "New chat", the
// conversation (bubbles built as they scroll into view) with an explanation
// while it is empty, and the composer.
Rectangle {
    id: view
    required property ChatSession chat
    signal newChat()
    signal dictate()

    readonly property bool dark: ThemeManager.palette.dark

    color: ThemeManager.palette.bg

    // Text a screen reader reads as it stands.
    component ReadText: ZText {
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    // The ring a control wears while it has the keyboard focus.
    component FocusRing: Rectangle {
        required property Item control
        property real round: height / 2
        anchors.fill: parent
        anchors.margins: -3
        radius: round
        color: "transparent"
        border.width: 2
        border.color: ThemeManager.palette.ink
        visible: control.visualFocus
    }

    // The message field takes the keyboard focus whenever the view appears.
    function focusMessage() { field.forceActiveFocus() }
    Component.onCompleted: focusMessage()
    // The field is given back once a dictation's final words are in it.
    Connections {
        target: view.chat
        function onTranscribingChanged() {
            if (!view.chat.transcribing && !view.chat.dictating)
                view.focusMessage()
        }
    }

    // Page Up / Page Down scroll the conversation from the message field or
    // from a bubble, neither of which uses them.
    Keys.onPressed: event => {
        if (event.key !== Qt.Key_PageUp && event.key !== Qt.Key_PageDown)
            return
        const page = Math.max(20, transcript.height - 40)
        transcript.scrollBy(event.key === Qt.Key_PageUp ? -page : page)
        event.accepted = true
    }
    // A list that does not take drags takes no wheel either: scroll here.
    WheelHandler {
        parent: transcript
        onWheel: event => {
            const lines = Qt.styleHints.wheelScrollLines
            const dy = event.pixelDelta.y !== 0 ? event.pixelDelta.y : event.angleDelta.y / 120 * lines * 20
            transcript.scrollBy(-dy)
            event.accepted = true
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
                symbol: "sparkles"
                color: ThemeManager.palette.plum
                size: 16
            }
            Column {
                spacing: 1
                ReadText {
                    text: qsTr("Ask AI")
                    font: ThemeManager.typography.display(15, Font.DemiBold)
                    Accessible.role: Accessible.Heading
                }
                ReadText {
                    text: qsTr("On-device · private")
                    font: ThemeManager.typography.mono(10, Font.Medium)
                    color: ThemeManager.palette.ink3
                }
            }
            Item { Layout.fillWidth: true }
            AbstractButton {
                id: newChatButton
                objectName: "newChat"
                hoverEnabled: true
                padding: 4
                ToolTip.visible: hovered
                ToolTip.delay: 600
                ToolTip.text: qsTr("Start a fresh conversation")
                Accessible.role: Accessible.Button
                Accessible.name: qsTr("New chat")
                contentItem: Row {
                    spacing: 5
                    Symbol {
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "square.and.pencil"
                        color: ThemeManager.palette.accent
                        size: ThemeManager.typography.scaled(13)
                    }
                    ZText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("New chat")
                        font: ThemeManager.typography.display(12.5, Font.Medium)
                        color: ThemeManager.palette.accent
                    }
                }
                background: Item {
                    FocusRing { control: newChatButton; round: 8 }
                }
                onClicked: view.newChat()
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: ThemeManager.palette.line
        }

        // The conversation.
        ListView {
            id: transcript
            objectName: "transcript"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 12
            leftMargin: 18
            rightMargin: 18
            topMargin: 18
            bottomMargin: 18
            boundsBehavior: Flickable.StopAtBounds
            // Mouse drags select text in the bubbles; the wheel, the bar and
            // Page Up / Page Down scroll.
            interactive: false
            model: view.chat.messageList
            ScrollBar.vertical: ScrollBar { }
            Accessible.role: Accessible.List
            Accessible.name: qsTr("Conversation")

            readonly property real rowWidth: width - leftMargin - rightMargin
            // A note showing under the list takes height from it: the newest
            // bubble stays in view if it was.
            // (Where positionViewAtEnd() leaves it, short of atYEnd by the
            // bottom margin.)
            property bool atEnd: true
            onContentYChanged: atEnd = contentY >= originY + contentHeight - height - 1
            onHeightChanged: if (atEnd) Qt.callLater(positionViewAtEnd)

            header: Item {
                width: transcript.rowWidth
                height: view.chat.messageCount === 0 ? empty.implicitHeight + 6 + 12 : 0
                visible: view.chat.messageCount === 0
                ChatEmptyState {
                    id: empty
                    y: 6
                    width: parent.width
                    available: view.chat.available
                }
            }

            delegate: ChatBubble {
                width: transcript.rowWidth
            }

            footer: Item {
                width: transcript.rowWidth
                height: view.chat.thinking ? dots.height + (transcript.count > 0 ? 12 : 0) : 0
                ThinkingBubble {
                    id: dots
                    objectName: "thinking"
                    y: transcript.count > 0 ? 12 : 0
                    visible: view.chat.thinking
                }
            }

            // Moves the view by `dy` pixels, no further than the ends.
            function scrollBy(dy) {
                scroll.stop()
                const first = originY - topMargin
                const last = Math.max(first, originY + contentHeight + bottomMargin - height)
                contentY = Math.max(first, Math.min(last, contentY + dy))
            }
            // Brings the newest bubble or the thinking dots into view.
            function scrollToBottom() {
                const from = contentY
                positionViewAtEnd()
                const to = contentY
                if (ThemeManager.reduceMotion || from === to)
                    return
                contentY = from
                scroll.to = to
                scroll.restart()
            }
            NumberAnimation {
                id: scroll
                target: transcript
                property: "contentY"
                duration: 250
                easing.type: Easing.InOutQuad
                // Bubbles made on the way may change the height: settle at the end.
                onFinished: transcript.positionViewAtEnd()
            }
            Connections {
                target: view.chat
                function onMessageCountChanged() { Qt.callLater(transcript.scrollToBottom) }
                function onThinkingChanged() { Qt.callLater(transcript.scrollToBottom) }
            }
        }

        // A message typed while the reply is awaited waits in the field: say
        // so, since Return cannot send it yet.
        ReadText {
            objectName: "waitNote"
            Layout.fillWidth: true
            Layout.leftMargin: 18
            Layout.rightMargin: 18
            Layout.bottomMargin: 6
            visible: view.chat.thinking && view.chat.draft.trim().length > 0
            text: qsTr("Still answering — your message waits here until the reply is in.")
            font: ThemeManager.typography.display(12, Font.Normal)
            color: ThemeManager.palette.ink2
            wrapMode: Text.Wrap
        }

        // The model went away under a conversation: why the composer is off.
        ReadText {
            objectName: "unavailableNote"
            Layout.fillWidth: true
            Layout.leftMargin: 18
            Layout.rightMargin: 18
            Layout.bottomMargin: 6
            visible: !view.chat.available && view.chat.messageCount > 0
            text: PlatformWording.chatModelGone
            font: ThemeManager.typography.display(12, Font.Normal)
            color: ThemeManager.palette.warn
            wrapMode: Text.Wrap
        }

        // The composer.
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: composer.implicitHeight + 24
            color: ThemeManager.palette.side

            RowLayout {
                id: composer
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                anchors.topMargin: 12
                anchors.bottomMargin: 12
                spacing: 10

                AbstractButton {
                    id: dictateButton
                    objectName: "dictate"
                    enabled: view.chat.available
                    implicitWidth: 34
                    implicitHeight: 34
                    hoverEnabled: true
                    ToolTip.visible: hovered
                    ToolTip.delay: 600
                    ToolTip.text: view.chat.dictating ? qsTr("Stop dictating") : qsTr("Dictate your message")
                    Accessible.role: Accessible.Button
                    Accessible.name: view.chat.dictating ? qsTr("Stop dictating") : qsTr("Dictate your message")
                    opacity: enabled ? 1 : 0.5
                    background: Rectangle {
                        radius: 17
                        color: view.chat.dictating ? ThemeManager.palette.live
                                                   : ThemeManager.alpha(ThemeManager.palette.accent, view.dark ? 0.16 : 0.14)
                        border.width: 1
                        border.color: view.chat.dictating ? "transparent" : ThemeManager.alpha(ThemeManager.palette.accent, 0.3)
                        FocusRing { control: dictateButton }
                    }
                    contentItem: Item {
                        Symbol {
                            anchors.centerIn: parent
                            symbol: view.chat.dictating ? "stop.fill" : "mic.fill"
                            color: view.chat.dictating ? ThemeManager.palette.accentInk : ThemeManager.palette.accent
                            size: 16
                        }
                    }
                    onClicked: view.dictate()
                }

                TextField {
                    id: field
                    objectName: "message"
                    Layout.fillWidth: true
                    // Live until the dictation's last words are in: typing
                    // meanwhile would be overwritten by them.
                    enabled: view.chat.available && !view.chat.dictating && !view.chat.transcribing
                    text: view.chat.draft
                    onTextEdited: view.chat.draft = text
                    onAccepted: view.chat.submit()
                    placeholderText: view.chat.dictating ? qsTr("Listening…")
                                   : view.chat.available ? qsTr("Message Ask AI…") : PlatformWording.chatFieldWithoutModel
                    Accessible.description: view.chat.available ? "" : PlatformWording.chatModelGone
                    placeholderTextColor: ThemeManager.palette.ink3
                    color: ThemeManager.palette.ink
                    selectionColor: ThemeManager.palette.accent
                    selectedTextColor: ThemeManager.palette.accentInk
                    font: ThemeManager.typography.display(14, Font.Normal)
                    leftPadding: 13
                    rightPadding: 13
                    topPadding: 10
                    bottomPadding: 10
                    Accessible.name: qsTr("Message")
                    background: Rectangle {
                        radius: 12
                        color: ThemeManager.palette.cardHi
                        border.width: field.activeFocus ? 2 : 1
                        border.color: view.chat.dictating ? ThemeManager.palette.live
                                    : field.activeFocus ? ThemeManager.palette.accent : ThemeManager.palette.lineHi
                    }
                }

                AbstractButton {
                    id: sendButton
                    objectName: "send"
                    enabled: view.chat.canSend
                    implicitWidth: 28
                    implicitHeight: 28
                    Accessible.role: Accessible.Button
                    Accessible.name: qsTr("Send message")
                    contentItem: Item {
                        Symbol {
                            anchors.centerIn: parent
                            symbol: "arrow.up.circle.fill"
                            color: view.chat.canSend ? ThemeManager.palette.accent : ThemeManager.palette.ink3
                            size: 26
                        }
                    }
                    background: Item {
                        FocusRing { control: sendButton }
                    }
                    onClicked: view.chat.submit()
                }
            }
        }
    }
}
