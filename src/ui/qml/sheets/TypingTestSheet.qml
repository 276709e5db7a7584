import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vocelle

// The typing-speed test: the user copies a passage, the sheet measures words
// per minute and accuracy, and stores the result as the typing speed. The
// sheet closes itself ("Cancel", "Use", Escape); whoever opened it destroys
// it once it has closed.
SheetWindow {
    id: sheet
    objectName: "typingTestSheet"
    property alias test: test

    title: qsTr("Typing test")
    width: 560
    minimumWidth: 560
    maximumWidth: 560
    // 540 points, taller only when large text needs the room, and never
    // taller than the screen leaves: the passage and the box then scroll
    // above the buttons, which stay in the sheet.
    readonly property real wantedHeight: Math.max(540, column.implicitHeight + buttons.implicitHeight + 52 + 18)
    // The height the screen has for windows (less room for a title bar).
    property real screenRoom: fit.room
    height: Math.min(wantedHeight, Math.max(320, screenRoom - 48))
    minimumHeight: height
    maximumHeight: height

    TypingTestModel {
        id: test
        model: DictationModel
        // The keyboard goes from the box to the result, where Up and Down
        // nudge it, and back to the box for another attempt.
        onFinishedChanged: {
            if (finished) {
                returnHold.restart()
                result.forceActiveFocus(Qt.TabFocusReason)
            } else {
                editor.forceActiveFocus()
            }
        }
        // "Try again" empties the box.
        onTypedChanged: if (editor.text !== typed) editor.text = typed
    }

    function finish() {
        if (test.typed.length > 0)
            test.finish()
    }
    function use() {
        test.use()
        sheet.close()
    }

    // The user can type at once.
    Component.onCompleted: editor.forceActiveFocus()
    onRejected: sheet.close()
    // Return finishes early from outside the box (Ctrl+Return from inside),
    // and once the result shows it presses "Use"; on another button of the
    // sheet it presses that one.
    onAccepted: test.finished ? use() : finish()
    returnAccepts: !editor.activeFocus && !tryAgain.activeFocus && !minus.activeFocus && !plus.activeFocus
                   && !returnHold.running
    // A Return typed as the last character lands (a reflex at the end of
    // a line) is not taken as "Use": the result is seen first.
    Timer {
        id: returnHold
        objectName: "returnHold"
        interval: 500
    }
    Shortcut {
        sequences: ["Ctrl+Return", "Ctrl+Enter"]
        enabled: !test.finished
        onActivated: sheet.finish()
    }

    // What the screen leaves for the sheet.
    Item {
        id: fit
        readonly property real room: Screen.desktopAvailableHeight > 0 ? Screen.desktopAvailableHeight : 100000
    }

    // While the box has the keyboard it stays whole in sight (large text
    // and spacing push it below the part of the sheet that shows), also
    // as the sheet settles and reflows.
    function showBox() {
        if (!editor.activeFocus)
            return
        const top = box.mapToItem(page.contentItem, 0, 0).y - 12
        const bottom = top + box.height + 24
        let wanted = page.contentY
        if (top < wanted)
            wanted = top
        else if (bottom > wanted + page.height)
            wanted = Math.min(top, bottom - page.height)
        page.contentY = Math.max(0, Math.min(Math.max(0, page.contentHeight - page.height), wanted))
    }
    Connections {
        target: page
        enabled: editor.activeFocus
        function onHeightChanged() { Qt.callLater(sheet.showBox) }
        function onContentHeightChanged() { Qt.callLater(sheet.showBox) }
    }
    Connections {
        target: box
        enabled: editor.activeFocus
        function onYChanged() { Qt.callLater(sheet.showBox) }
    }

    Flickable {
        id: page
        objectName: "typingTestPage"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: buttons.top
        anchors.bottomMargin: 18
        contentWidth: width
        contentHeight: column.implicitHeight + 26
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {
            // Shown while something is out of sight (a part of a pixel lost to
            // the window's whole-pixel height is not).
            policy: page.contentHeight > page.height + 1 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
        }

        ColumnLayout {
            id: column
            x: 26
            y: 26
            width: page.width - 52
            spacing: 18

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 6
                ZText {
                    Layout.alignment: Qt.AlignHCenter
                    text: qsTr("Typing test")
                    font: ThemeManager.typography.display(22, Font.DemiBold)
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                ZText {
                    objectName: "prompt"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: test.finished ? qsTr("Here's your typing speed — nudge it if you like, then save.")
                                        : qsTr("Type the line below as fast and accurately as you can.")
                    font: ThemeManager.typography.display(13.5, Font.Normal)
                    color: ThemeManager.palette.ink2
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: passage.implicitHeight + 32
                radius: 12
                color: ThemeManager.palette.card
                border.width: 1
                border.color: ThemeManager.palette.line
                ZText {
                    id: passage
                    objectName: "passage"
                    x: 16
                    y: 16
                    width: parent.width - 32
                    text: test.passage
                    font: ThemeManager.typography.mono(15, Font.Medium)
                    color: ThemeManager.palette.ink2
                    wrapMode: Text.Wrap
                    lineHeightMode: Text.FixedHeight
                    lineHeight: ThemeManager.typography.lineHeight(font) + 5
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }

            Rectangle {
                id: box
                objectName: "typingBoxFrame"
                Layout.fillWidth: true
                implicitHeight: 86
                radius: 12
                color: ThemeManager.palette.cardHi
                border.width: editor.activeFocus ? 2 : 1
                border.color: editor.activeFocus ? ThemeManager.palette.accent : ThemeManager.palette.lineHi
                ScrollView {
                    id: scroll
                    anchors.fill: parent
                    anchors.margins: 1
                    clip: true
                    TextArea {
                        id: editor
                        objectName: "typingBox"
                        onTextChanged: test.typed = text
                        enabled: !test.finished
                        focus: true
                        padding: 10
                        wrapMode: TextEdit.Wrap
                        textFormat: TextEdit.PlainText
                        font: ThemeManager.typography.mono(15, Font.Medium)
                        color: ThemeManager.palette.ink
                        selectionColor: ThemeManager.alpha(ThemeManager.palette.accent, 0.35)
                        selectedTextColor: ThemeManager.palette.ink
                        background: null
                        Accessible.name: qsTr("Typed text")
                        // The line to type, read with the box. Set once the
                        // box is made, and again when a screen reader comes:
                        // the text area then sets its (empty) placeholder as
                        // its description.
                        function describe() { Accessible.description = Qt.binding(() => test.passage) }
                        Component.onCompleted: describe()
                        Connections {
                            target: ScreenReader
                            function onActiveChanged() { Qt.callLater(editor.describe) }
                        }
                        onActiveFocusChanged: if (activeFocus) Qt.callLater(sheet.showBox)
                    }
                }
            }

            Row {
                Layout.alignment: Qt.AlignHCenter
                spacing: 36
                Metric {
                    objectName: "wpmReading"
                    value: test.wpm.toString()
                    label: qsTr("WPM")
                }
                Metric {
                    objectName: "accuracyReading"
                    value: test.accuracy + "%"
                    label: qsTr("accuracy")
                }
            }
        }
    }

    // The buttons of either state, in a room that fits the taller set, so
    // the sheet keeps its size when the result shows; always in the sheet,
    // below what scrolls.
    Item {
        id: buttons
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 26
        implicitHeight: Math.max(running.implicitHeight, resultButtons.implicitHeight)
        height: implicitHeight

        // While the attempt runs.
        Row {
            id: running
            anchors.bottom: parent.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            visible: !test.finished
            spacing: 10
            TextButton {
                objectName: "cancelButton"
                text: qsTr("Cancel")
                inkColor: ThemeManager.palette.ink3
                onClicked: sheet.close()
            }
            SheetButton {
                objectName: "finishButton"
                text: qsTr("Finish")
                prominent: true
                verticalPadding: 8 // as tall as Cancel beside it
                enabled: test.typed.length > 0
                onClicked: sheet.finish()
            }
        }

        // Once the result shows.
        Column {
            id: resultButtons
            anchors.bottom: parent.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            visible: test.finished
            spacing: 18
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 12
                NudgeButton {
                    id: minus
                    objectName: "minusButton"
                    symbol: "minus"
                    Accessible.name: qsTr("Decrease typing speed")
                    onClicked: test.nudgeDown()
                }
                ZText {
                    id: result
                    objectName: "result"
                    width: 96
                    anchors.verticalCenter: parent.verticalCenter
                    horizontalAlignment: Text.AlignHCenter
                    text: qsTr("%1 WPM").arg(test.wpm)
                    font: ThemeManager.typography.mono(17, Font.DemiBold)
                    color: ThemeManager.palette.accent
                    activeFocusOnTab: true
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    Accessible.focusable: true
                    Keys.onUpPressed: test.nudgeUp()
                    Keys.onDownPressed: test.nudgeDown()
                    Rectangle {
                        objectName: "resultRing"
                        anchors.fill: parent
                        anchors.margins: -4
                        radius: 7
                        color: "transparent"
                        border.width: 2
                        border.color: ThemeManager.palette.ink
                        visible: result.activeFocus
                    }
                }
                NudgeButton {
                    id: plus
                    objectName: "plusButton"
                    symbol: "plus"
                    Accessible.name: qsTr("Increase typing speed")
                    onClicked: test.nudgeUp()
                }
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 10
                TextButton {
                    id: tryAgain
                    objectName: "tryAgainButton"
                    text: qsTr("Try again")
                    inkColor: ThemeManager.palette.ink2
                    outlined: true
                    onClicked: test.reset()
                }
                SheetButton {
                    objectName: "useButton"
                    text: qsTr("Use %1 WPM").arg(test.wpm)
                    prominent: true
                    verticalPadding: 8 // as tall as Try again beside it
                    onClicked: sheet.use()
                }
            }
        }
    }

    // One reading: the value large, its label in small capitals below.
    component Metric: Column {
        property string value
        property string label
        spacing: 2
        Accessible.role: Accessible.StaticText
        Accessible.name: value + " " + label
        ZText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: parent.value
            font: ThemeManager.typography.mono(28, Font.DemiBold)
            color: ThemeManager.palette.accent
            Accessible.ignored: true
        }
        CapsLabel {
            anchors.horizontalCenter: parent.horizontalCenter
            text: parent.label
            Accessible.ignored: true
        }
    }

    // A plain text button, optionally outlined.
    component TextButton: AbstractButton {
        id: button
        property color inkColor: ThemeManager.palette.ink2
        property bool outlined: false
        leftPadding: 14
        rightPadding: 14
        topPadding: 8
        bottomPadding: 8
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.Button
        Accessible.name: text
        Accessible.onPressAction: clicked()
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        contentItem: ZText {
            text: button.text
            font: ThemeManager.typography.display(13, Font.Medium)
            color: button.hovered ? ThemeManager.palette.ink : button.inkColor
            horizontalAlignment: Text.AlignHCenter
        }
        background: Rectangle {
            radius: 8
            color: "transparent"
            border.width: button.visualFocus ? 2 : button.outlined ? 1 : 0
            border.color: button.visualFocus ? ThemeManager.palette.ink : ThemeManager.palette.lineHi
        }
    }

    // A bordered button showing a symbol.
    component NudgeButton: AbstractButton {
        id: nudge
        property string symbol
        implicitWidth: 34
        implicitHeight: 30
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.Button
        Accessible.onPressAction: clicked()
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        contentItem: Item {
            Symbol {
                anchors.centerIn: parent
                symbol: nudge.symbol
                size: 14
                color: ThemeManager.palette.ink
            }
        }
        background: Rectangle {
            radius: 7
            color: nudge.hovered || nudge.down ? ThemeManager.palette.line : ThemeManager.palette.cardHi
            border.width: nudge.visualFocus ? 2 : 1
            border.color: nudge.visualFocus ? ThemeManager.palette.ink : ThemeManager.palette.lineHi
        }
    }
}
