import QtQuick
import QtQuick.Controls
import Vocelle

// Training: a typed interview about your work turns your answers into
// Dictionary terms, then a short passage read aloud teaches Vocelle how you
// say them.
Rectangle {
    id: root
    objectName: "training"
    color: ThemeManager.palette.bg

    readonly property alias model: training
    // A run under way or a word being typed: the window stays here.
    readonly property bool holdsWork: training.phaseName !== "intro" || termField.text.length > 0

    TrainingScreenModel {
        id: training
        objectName: "trainingModel"
        session: DictationModel
        // The model empties or switches the fields; keep them showing it.
        onInterviewChanged: if (answerField.text !== answer) answerField.text = answer
        onNewTermChanged: if (termField.text !== newTerm) termField.text = newTerm
    }

    ScrollView {
        id: scroll
        anchors.fill: parent
        contentWidth: availableWidth
        clip: true

        Item {
            width: scroll.availableWidth
            implicitHeight: column.height + 64

            Column {
                id: column
                width: Math.min(580, parent.width - 60)
                x: (parent.width - width) / 2
                y: 32
                spacing: 16

                // ---- the opening card ----------------------------------
                Rectangle {
                    objectName: "introCard"
                    visible: training.phaseName === "intro"
                    width: parent.width
                    height: intro.implicitHeight + 56
                    radius: 12
                    color: ThemeManager.palette.card
                    border.width: 1
                    border.color: ThemeManager.palette.line

                    Column {
                        id: intro
                        x: 24
                        y: 28
                        width: parent.width - 48
                        spacing: 16

                        IconTile {
                            anchors.horizontalCenter: parent.horizontalCenter
                            symbol: "graduationcap.fill"
                            wash: ThemeManager.palette.dark ? 0.16 : 0.14
                        }
                        ZText {
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: qsTr("Teach Vocelle your world")
                            font: ThemeManager.typography.display(22, Font.DemiBold)
                            wrapMode: Text.Wrap
                            Accessible.role: Accessible.Heading
                            Accessible.name: text
                        }
                        ZText {
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: Math.min(480, parent.width)
                            horizontalAlignment: Text.AlignHCenter
                            text: qsTr("Two quick steps. First, Vocelle interviews you about your work and the names you use — you type them, so it captures the exact spelling. Then it builds a short passage from those words for you to read aloud, so it also learns how you say them.")
                            font: ThemeManager.typography.display(14, Font.Normal)
                            color: ThemeManager.palette.ink2
                            wrapMode: Text.Wrap
                            lineHeightMode: Text.FixedHeight
                            lineHeight: ThemeManager.typography.lineHeight(font) + 3
                        }
                        Row {
                            anchors.horizontalCenter: parent.horizontalCenter
                            spacing: 18
                            StepChip {
                                symbol: "text.bubble.fill"
                                label: qsTr("Interview")
                                tint: ThemeManager.palette.accent
                            }
                            Symbol {
                                y: 14
                                symbol: "arrow.right"
                                color: ThemeManager.palette.ink3
                                size: 16
                            }
                            StepChip {
                                symbol: "mic.fill"
                                label: qsTr("Read aloud")
                                tint: ThemeManager.palette.plum
                            }
                        }
                        Column {
                            anchors.horizontalCenter: parent.horizontalCenter
                            spacing: 8
                            ProminentButton {
                                objectName: "startInterview"
                                anchors.horizontalCenter: parent.horizontalCenter
                                text: qsTr("Start the interview")
                                onClicked: training.startInterview()
                            }
                            TextButton {
                                objectName: "skipToPractice"
                                anchors.horizontalCenter: parent.horizontalCenter
                                symbol: "mic.fill"
                                busy: training.generating
                                text: training.generating ? qsTr("Preparing…") : qsTr("Skip to reading practice")
                                tint: ThemeManager.palette.accent
                                enabled: !training.generating
                                onClicked: training.beginGenerated()
                            }
                        }
                        Row {
                            anchors.horizontalCenter: parent.horizontalCenter
                            spacing: 8
                            ZText {
                                anchors.verticalCenter: parent.verticalCenter
                                text: qsTr("Your field")
                                font: ThemeManager.typography.display(12.5, Font.Normal)
                                color: ThemeManager.palette.ink2
                            }
                            DropDown {
                                id: field
                                objectName: "fieldPicker"
                                anchors.verticalCenter: parent.verticalCenter
                                model: training.fieldOptions
                                textRole: "label"
                                valueRole: "value"
                                currentIndex: training.fieldIndex
                                // Room for the widest field and the box's own padding
                                // around its text, at any text size.
                                implicitWidth: widestText + leftPadding + rightPadding
                                               + contentItem.leftPadding + contentItem.rightPadding
                                hoverEnabled: true
                                ToolTip.visible: hovered
                                ToolTip.delay: 600
                                ToolTip.text: qsTr("Adds a few common terms for your field to the reading practice.")
                                Accessible.name: qsTr("Your field")
                                onActivated: index => {
                                    const chosen = valueAt(index)
                                    currentIndex = Qt.binding(() => training.fieldIndex)
                                    training.chooseField(chosen)
                                }
                            }
                        }
                    }
                }

                // ---- the interview --------------------------------------
                Column {
                    objectName: "interview"
                    visible: training.phaseName === "interview"
                    width: parent.width
                    spacing: 16

                    ProgressBar {
                        width: parent.width
                        from: 0
                        to: training.questionCount
                        value: training.qIndex
                        Accessible.name: qsTr("Question %1 of %2").arg(training.qIndex + 1).arg(training.questionCount)
                        background: Rectangle {
                            implicitHeight: 6
                            radius: 3
                            color: ThemeManager.palette.line
                        }
                        contentItem: Item {
                            implicitHeight: 6
                            Rectangle {
                                width: parent.width * (training.qIndex / training.questionCount)
                                height: parent.height
                                radius: 3
                                color: ThemeManager.palette.accent
                            }
                        }
                    }

                    Rectangle {
                        objectName: "earlierAnswers"
                        visible: training.qIndex >= 1
                        width: parent.width
                        height: earlier.implicitHeight + 28
                        radius: 12
                        color: ThemeManager.palette.cardHi
                        border.width: 1
                        border.color: ThemeManager.palette.line
                        Column {
                            id: earlier
                            x: 14
                            y: 14
                            width: parent.width - 28
                            spacing: 10
                            Repeater {
                                model: training.qIndex
                                delegate: Column {
                                    required property int index
                                    width: earlier.width
                                    spacing: 2
                                    ZText {
                                        width: parent.width
                                        text: training.titleAt(index)
                                        font: ThemeManager.typography.display(12, Font.Normal)
                                        color: ThemeManager.palette.ink3
                                        wrapMode: Text.Wrap
                                    }
                                    ZText {
                                        width: parent.width
                                        text: training.answerAt(index).length > 0 ? training.answerAt(index) : "—"
                                        font: ThemeManager.typography.display(13, Font.Medium)
                                        color: ThemeManager.palette.ink2
                                        wrapMode: Text.Wrap
                                    }
                                }
                            }
                        }
                    }

                    Rectangle {
                        objectName: "questionCard"
                        width: parent.width
                        height: question.implicitHeight + 36
                        radius: 12
                        color: ThemeManager.palette.card
                        border.width: 1
                        border.color: ThemeManager.palette.line
                        Column {
                            id: question
                            x: 18
                            y: 18
                            width: parent.width - 36
                            spacing: 12
                            Row {
                                spacing: 6
                                Symbol {
                                    anchors.verticalCenter: parent.verticalCenter
                                    symbol: "starburst"
                                    color: ThemeManager.palette.plum
                                    size: ThemeManager.typography.scaled(13)
                                }
                                ZText {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: qsTr("Vocelle asks")
                                    font: ThemeManager.typography.tracked(ThemeManager.typography.mono(10, Font.DemiBold), 1.375, true)
                                    color: ThemeManager.palette.plum
                                }
                            }
                            ZText {
                                width: parent.width
                                text: training.questionTitle
                                font: ThemeManager.typography.display(20, Font.DemiBold)
                                wrapMode: Text.Wrap
                                Accessible.role: Accessible.Heading
                                Accessible.name: text
                            }
                            ScrollView {
                                id: answerBox
                                width: parent.width
                                // Two to five lines of text, then it scrolls.
                                readonly property real lineStep: ThemeManager.typography.lineHeight(answerField.font)
                                height: Math.max(2 * lineStep, Math.min(5 * lineStep, answerField.contentHeight))
                                        + answerField.topPadding + answerField.bottomPadding
                                clip: true
                                background: Rectangle {
                                    radius: 12
                                    color: ThemeManager.palette.cardHi
                                    border.width: answerField.activeFocus ? 2 : 1
                                    border.color: answerField.activeFocus ? ThemeManager.palette.accent
                                                                          : ThemeManager.palette.line
                                }
                                TextArea {
                                    id: answerField
                                    objectName: "answerField"
                                    padding: 10
                                    font: ThemeManager.typography.display(15, Font.Normal)
                                    color: ThemeManager.palette.ink
                                    placeholderText: training.questionPlaceholder
                                    placeholderTextColor: ThemeManager.palette.ink3
                                    wrapMode: TextEdit.Wrap
                                    selectByMouse: true
                                    selectionColor: ThemeManager.alpha(ThemeManager.palette.accent, 0.35)
                                    selectedTextColor: ThemeManager.palette.ink
                                    background: null
                                    Accessible.name: training.questionTitle
                                    onTextChanged: training.answer = text
                                }
                            }
                            ZText {
                                visible: training.questionExtracts
                                width: parent.width
                                text: qsTr("List a few, separated by commas. Vocelle will pull out the names to remember.")
                                font: ThemeManager.typography.display(11.5, Font.Normal)
                                color: ThemeManager.palette.ink3
                                wrapMode: Text.Wrap
                            }
                        }
                    }

                    Column {
                        visible: training.terms.count > 0
                        width: parent.width
                        spacing: 8
                        ZText {
                            text: training.learningLine
                            font: ThemeManager.typography.display(12.5, Font.Medium)
                            color: ThemeManager.palette.ink2
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                        TermChips {
                            width: parent.width
                            model: training.terms
                            onRemove: term => training.removeTerm(term)
                        }
                    }

                    Item {
                        width: parent.width
                        height: Math.max(backButton.implicitHeight, nextButton.implicitHeight)
                        TextButton {
                            id: backButton
                            visible: training.qIndex >= 1
                            anchors.verticalCenter: parent.verticalCenter
                            outlined: true
                            text: qsTr("Back")
                            onClicked: training.back()
                        }
                        ProminentButton {
                            id: nextButton
                            objectName: "nextButton"
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            busy: training.extracting
                            enabled: !training.extracting
                            text: training.lastQuestion ? qsTr("Review terms") : qsTr("Next")
                            onClicked: training.advanceInterview()
                        }
                    }
                }

                // ---- the term review ------------------------------------
                Column {
                    objectName: "review"
                    visible: training.phaseName === "review"
                    width: parent.width
                    spacing: 16

                    Column {
                        width: parent.width
                        spacing: 6
                        ZText {
                            width: parent.width
                            text: qsTr("Here's what I've got")
                            font: ThemeManager.typography.display(21, Font.DemiBold)
                            wrapMode: Text.Wrap
                            Accessible.role: Accessible.Heading
                            Accessible.name: text
                        }
                        ZText {
                            width: parent.width
                            text: training.reviewLine
                            font: ThemeManager.typography.display(14, Font.Normal)
                            color: ThemeManager.palette.ink2
                            wrapMode: Text.Wrap
                            lineHeightMode: Text.FixedHeight
                            lineHeight: ThemeManager.typography.lineHeight(font) + 2
                        }
                    }
                    ZText {
                        visible: training.terms.count === 0
                        width: parent.width
                        text: qsTr("No terms yet — add the names and words Vocelle should spell right.")
                        font: ThemeManager.typography.display(13, Font.Normal)
                        color: ThemeManager.palette.ink3
                        wrapMode: Text.Wrap
                    }
                    TermChips {
                        visible: training.terms.count > 0
                        width: parent.width
                        model: training.terms
                        onRemove: term => training.removeTerm(term)
                    }
                    Row {
                        width: parent.width
                        spacing: 10
                        FieldBox {
                            id: termField
                            objectName: "termField"
                            width: parent.width - addButton.width - 10
                            anchors.verticalCenter: parent.verticalCenter
                            placeholderText: qsTr("Add a term…")
                            font: ThemeManager.typography.display(14, Font.Normal)
                            Accessible.name: qsTr("Add a term")
                            onTextChanged: training.newTerm = text
                            onAccepted: training.addTerm()
                        }
                        TextButton {
                            id: addButton
                            anchors.verticalCenter: parent.verticalCenter
                            text: qsTr("Add")
                            weight: Font.DemiBold
                            tint: ThemeManager.palette.accent
                            enabled: training.canAddTerm
                            onClicked: training.addTerm()
                        }
                    }
                    Column {
                        anchors.horizontalCenter: parent.horizontalCenter
                        spacing: 8
                        ProminentButton {
                            objectName: "buildPractice"
                            anchors.horizontalCenter: parent.horizontalCenter
                            symbol: "mic.fill"
                            busy: training.generating
                            enabled: !training.generating
                            text: training.generating ? qsTr("Building your passage…") : qsTr("Save & build reading practice")
                            onClicked: training.buildPractice()
                        }
                        TextButton {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: qsTr("Save without reading practice")
                            weight: Font.Normal
                            tint: ThemeManager.palette.ink3
                            enabled: !training.generating
                            onClicked: training.saveWithoutPractice()
                        }
                    }
                }

                // ---- the read-aloud practice ----------------------------
                Column {
                    objectName: "practice"
                    visible: training.phaseName === "session"
                    width: parent.width
                    spacing: 18

                    ProgressBar {
                        width: parent.width
                        from: 0
                        to: Math.max(1, training.phraseCount)
                        value: training.index
                        Accessible.name: training.counter
                        background: Rectangle {
                            implicitHeight: 6
                            radius: 3
                            color: ThemeManager.palette.line
                        }
                        contentItem: Item {
                            implicitHeight: 6
                            Rectangle {
                                width: parent.width * Math.min(1, training.index / Math.max(1, training.phraseCount))
                                height: parent.height
                                radius: 3
                                color: ThemeManager.palette.accent
                            }
                        }
                    }
                    ZText {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: training.counter
                        font: ThemeManager.typography.display(13, Font.Normal)
                        color: ThemeManager.palette.ink2
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    Rectangle {
                        width: parent.width
                        height: lineText.implicitHeight + 48
                        radius: 12
                        color: ThemeManager.palette.cardHi
                        border.width: 1
                        border.color: ThemeManager.palette.line
                        ZText {
                            id: lineText
                            objectName: "practiceLine"
                            x: 22
                            width: parent.width - 44
                            anchors.verticalCenter: parent.verticalCenter
                            horizontalAlignment: Text.AlignHCenter
                            text: training.currentLine
                            font: ThemeManager.typography.display(24, Font.Medium)
                            wrapMode: Text.Wrap
                            lineHeightMode: Text.FixedHeight
                            lineHeight: ThemeManager.typography.lineHeight(font) + 3
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                    }
                    PracticeRecordButton {
                        objectName: "recordButton"
                        anchors.horizontalCenter: parent.horizontalCenter
                        recording: training.recording
                        enabled: !training.working
                        onClicked: training.record()
                    }
                    ZText {
                        objectName: "feedback"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: training.feedbackLine
                        font: ThemeManager.typography.display(14, training.feedbackDone ? Font.DemiBold : Font.Normal)
                        color: training.feedbackDone ? ThemeManager.palette.accent : ThemeManager.palette.ink2
                        wrapMode: Text.Wrap
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    TextButton {
                        objectName: "skipLine"
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: qsTr("Skip this one")
                        weight: Font.Normal
                        tint: ThemeManager.palette.ink3
                        onClicked: training.skip()
                    }
                }

                // ---- the summary ----------------------------------------
                Rectangle {
                    objectName: "summaryCard"
                    visible: training.phaseName === "summary"
                    width: parent.width
                    height: summary.implicitHeight + 56
                    radius: 12
                    color: ThemeManager.palette.card
                    border.width: 1
                    border.color: ThemeManager.palette.line

                    Column {
                        id: summary
                        x: 24
                        y: 28
                        width: parent.width - 48
                        spacing: 14

                        IconTile {
                            anchors.horizontalCenter: parent.horizontalCenter
                            symbol: training.learned.count === 0 ? "checkmark.circle.fill" : "starburst"
                            tint: training.learned.count === 0 ? ThemeManager.palette.green : ThemeManager.palette.plum
                        }
                        ZText {
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: training.summaryTitle
                            font: ThemeManager.typography.display(21, Font.DemiBold)
                            wrapMode: Text.Wrap
                            Accessible.role: Accessible.Heading
                            Accessible.name: text
                        }
                        ZText {
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: training.summaryLine
                            font: ThemeManager.typography.display(14, Font.Normal)
                            color: ThemeManager.palette.ink2
                            wrapMode: Text.Wrap
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                        Column {
                            visible: training.learned.count > 0
                            width: parent.width
                            spacing: 6
                            Repeater {
                                model: training.learned
                                delegate: LearnedRow {
                                    width: summary.width
                                    onUndo: row => training.undo(row)
                                }
                            }
                        }
                        Row {
                            anchors.horizontalCenter: parent.horizontalCenter
                            spacing: 12
                            TextButton {
                                anchors.verticalCenter: parent.verticalCenter
                                outlined: true
                                text: qsTr("Read more")
                                onClicked: training.beginGenerated()
                            }
                            ProminentButton {
                                anchors.verticalCenter: parent.verticalCenter
                                text: qsTr("Done")
                                onClicked: training.done()
                            }
                        }
                    }
                }
            }
        }
    }
}
