import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vocelle

// Home: start and stop dictation, what stands in its way, and a summary of
// the history with the latest output.
Rectangle {
    id: root
    objectName: "home"
    color: ThemeManager.palette.bg

    // The history entry shown in the "Edit & teach" sheet; empty when none.
    property string editing: ""
    readonly property bool dark: ThemeManager.palette.dark
    readonly property string hotKeyText: HotKeyText.string(DictationModel.config.hotKeyCode,
                                                           DictationModel.config.hotKeyModifiers)
    // The same as shown in a sentence: a line may break after a "+", never
    // inside a key's name.
    readonly property string hotKeyShown: hotKeyText.replace(/\+/g, "+\u200B")

    SpeechModelStatus {
        id: speechModel
        session: DictationModel
    }
    HomeScreenModel {
        id: home
        objectName: "homeModel"
        model: DictationModel
    }
    // Styles made or removed elsewhere show the next time the screen shows.
    Component.onCompleted: home.reloadStyles()
    ShownAgain { onShown: home.reloadStyles() }

    Connections {
        target: AppDelegate
        function onCloseSheets() { root.editing = "" }
    }

    // Whether the latest output stays in view while the cards above it
    // change (the history's charts come in after the dictation), until the
    // user scrolls or dictates again.
    property bool keepLatestInView: false
    Connections {
        target: DictationModel
        function onIsRecordingChanged() { if (DictationModel.isRecording) root.keepLatestInView = false }
    }
    Connections {
        target: scroll.contentItem
        enabled: root.keepLatestInView
        function onMovementStarted() { root.keepLatestInView = false }
        // A new content height puts the view back in bounds, and the scroll
        // bar can set back a position it took before: either can scroll the
        // card away again without the user.
        function onContentHeightChanged() { Qt.callLater(root.showLatest) }
        function onHeightChanged() { Qt.callLater(root.showLatest) }
        function onContentYChanged() { Qt.callLater(root.showLatest) }
    }
    LoggingCategory {
        id: homeLog
        name: "vocelle.home"
        defaultLogLevel: LoggingCategory.Warning
    }

    // Scrolls the latest output into view, whole where it fits, and keeps it
    // there.
    function revealLatest() {
        keepLatestInView = true
        showLatest()
    }
    function showLatest() {
        if (!root.keepLatestInView || !latestCard.visible)
            return
        page.forceLayout()
        const view = scroll.contentItem
        const top = latestCard.y
        const bottom = top + latestCard.height
        if (top >= view.contentY && bottom <= view.contentY + view.height)
            return
        const most = Math.max(0, page.implicitHeight - view.height)
        view.contentY = Math.max(0, Math.min(most, top, bottom - view.height))
        console.info(homeLog, "latest output brought into view:", top, bottom, "shown from", view.contentY)
    }

    function escaped(text) {
        return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
    }
    // `before`, the shortcut in the monospaced accent, then `after`. The
    // span takes its size and weight from the look's own mono font, so it
    // matches the sentence's units and follows bolder text.
    function withHotKey(before, after, monoSize) {
        const mono = ThemeManager.typography.mono(monoSize, Font.DemiBold)
        return escaped(before) + "<span style=\"font-family:'" + mono.family + "'; font-size:"
            + mono.pointSize + "pt; font-weight:" + mono.weight + "; color:" + ThemeManager.palette.keyInk + "\">"
            + escaped(hotKeyShown) + "</span>" + escaped(after)
    }

    // A capsule button of the header: text and symbol in one colour role.
    component QuickAction: AbstractButton {
        id: action
        property string symbol
        property color role: ThemeManager.palette.accent
        property real fill: 0.14
        property string help
        hoverEnabled: true
        focusPolicy: Qt.TabFocus
        ToolTip.visible: hovered
        ToolTip.delay: 600
        ToolTip.text: help
        Accessible.role: Accessible.Button
        Accessible.onPressAction: if (action.enabled) action.clicked()
        leftPadding: 13
        rightPadding: 13
        topPadding: 7
        bottomPadding: 7
        contentItem: Row {
            spacing: 6
            Symbol {
                anchors.verticalCenter: parent.verticalCenter
                symbol: action.symbol
                size: ThemeManager.typography.scaled(14)
                color: action.role
            }
            ZText {
                anchors.verticalCenter: parent.verticalCenter
                text: action.text
                font: ThemeManager.typography.display(12.5, Font.DemiBold)
                color: action.role
                Accessible.ignored: true
            }
        }
        background: Rectangle {
            radius: height / 2
            color: ThemeManager.alpha(action.role, action.down ? action.fill + 0.08 : action.fill)
            border.width: action.visualFocus ? 2 : 1
            border.color: ThemeManager.alpha(action.role, action.visualFocus ? 0.8 : 0.3)
        }
    }

    // A warning strip: symbol, title, message, and an optional button.
    component Banner: Rectangle {
        id: banner
        property string symbol
        property string title
        property string message
        property string buttonText
        signal buttonClicked()
        implicitHeight: bannerRow.implicitHeight + 20
        radius: 12
        color: ThemeManager.alpha(ThemeManager.palette.warn, root.dark ? 0.16 : 0.18)
        border.width: 1
        border.color: ThemeManager.alpha(ThemeManager.palette.warn, 0.25)
        Accessible.role: Accessible.Grouping
        Accessible.name: title
        RowLayout {
            id: bannerRow
            x: 14
            y: 10
            width: parent.width - 28
            spacing: 10
            Symbol {
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 2
                symbol: banner.symbol
                size: 15
                color: ThemeManager.palette.warn
            }
            Column {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: 3
                ZText {
                    width: parent.width
                    text: banner.title
                    font: ThemeManager.typography.display(13, Font.DemiBold)
                    wrapMode: Text.Wrap
                }
                ZText {
                    width: parent.width
                    text: banner.message
                    font: ThemeManager.typography.display(12, Font.Normal)
                    color: ThemeManager.palette.ink2
                    wrapMode: Text.Wrap
                }
            }
            SheetButton {
                Layout.alignment: Qt.AlignTop
                Layout.leftMargin: 8
                visible: banner.buttonText.length > 0
                text: banner.buttonText
                onClicked: banner.buttonClicked()
            }
        }
    }

    ScrollView {
        id: scroll
        objectName: "homeScroll"
        anchors.fill: parent
        contentWidth: availableWidth
        clip: true
        ScrollBar.vertical.policy: ScrollBar.AsNeeded
        ScrollBar.vertical.onPressedChanged: root.keepLatestInView = false

        Column {
            id: page
            x: 30
            width: scroll.availableWidth - 60
            topPadding: 30
            bottomPadding: 30
            spacing: 22

            // 1. Header. The buttons sit beside the title while the title
            // fits unwrapped next to them, else under it.
            Item {
                id: header
                width: parent.width
                // The buttons side by side, unwrapped.
                readonly property real actionsWidth: brainstormButton.implicitWidth + askAIButton.implicitWidth
                                                     + statusPill.implicitWidth + 2 * actions.spacing
                readonly property bool beside: Math.max(firstLine.advanceWidth, secondLine.advanceWidth)
                                               + actionsWidth + 24 <= width
                TextMetrics { id: firstLine; font: headerTitle.font; text: qsTr("Speak naturally.") }
                TextMetrics { id: secondLine; font: headerTitle.font; text: qsTr("Get polished text.") }
                implicitHeight: beside ? Math.max(titleColumn.implicitHeight, actions.implicitHeight)
                                       : titleColumn.implicitHeight + 14 + actions.implicitHeight
                Column {
                    id: titleColumn
                    width: header.beside ? header.width - header.actionsWidth - 16 : header.width
                    spacing: 9
                    CapsLabel {
                        objectName: "statusLabel"
                        width: parent.width
                        text: DictationModel.status
                        wrapMode: Text.Wrap
                    }
                    ZText {
                        id: headerTitle
                        width: parent.width
                        text: qsTr("Speak naturally.") + "\n" + qsTr("Get polished text.")
                        font: ThemeManager.typography.display(26, Font.DemiBold)
                        wrapMode: Text.Wrap
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                }
                // Under the title they wrap where a narrow window has no room for the three.
                Flow {
                    id: actions
                    x: header.beside ? header.width - width : 0
                    y: header.beside ? 0 : titleColumn.implicitHeight + 14
                    width: header.beside ? header.actionsWidth : header.width
                    spacing: 8
                    QuickAction {
                        id: brainstormButton
                        objectName: "brainstormButton"
                        text: qsTr("Brainstorm")
                        symbol: "brain.head.profile"
                        role: ThemeManager.palette.accent
                        fill: root.dark ? 0.16 : 0.14
                        help: qsTr("Ramble into a big box, then polish it into clean text")
                        Accessible.name: qsTr("Brainstorm — ramble then polish")
                        onClicked: DictationModel.openBrainstorm()
                    }
                    QuickAction {
                        id: askAIButton
                        objectName: "askAIButton"
                        text: qsTr("Ask AI")
                        symbol: "sparkles"
                        role: ThemeManager.palette.plum
                        fill: root.dark ? 0.18 : 0.14
                        help: PlatformWording.homeAskAIHelp
                        Accessible.name: qsTr("Ask AI — open chat")
                        onClicked: DictationModel.openAskAI()
                    }
                    StatusPill {
                        id: statusPill
                        objectName: "statusPill"
                        recording: DictationModel.isRecording
                        busy: DictationModel.busy
                        modelReady: DictationModel.modelReady
                        modelFailed: DictationModel.modelMissing
                        rest: DictationModel.modelWord
                    }
                }
            }

            // 2. One banner per missing permission.
            Repeater {
                model: DictationModel.permissionProblems
                Banner {
                    required property string modelData
                    objectName: "permissionBanner"
                    width: page.width
                    readonly property bool microphone: modelData === "microphone"
                    symbol: microphone ? "mic.slash.fill" : "hand.raised.slash.fill"
                    title: home.permissionTitle(modelData)
                    message: home.permissionMessage(modelData)
                    buttonText: home.canOpenSettings(modelData) ? qsTr("Open settings") : ""
                    onButtonClicked: home.openSettings(modelData)
                }
            }

            // Files Vocelle could not read, and so leaves alone.
            Banner {
                objectName: "readProblemBanner"
                width: page.width
                visible: DictationModel.readProblem.length > 0
                symbol: "exclamationmark.triangle.fill"
                title: qsTr("Some of your files could not be read")
                message: DictationModel.readProblem
            }

            // Dictations the data folder did not take yet (a full disk).
            Banner {
                objectName: "saveProblemBanner"
                width: page.width
                visible: DictationModel.saveProblem.length > 0
                symbol: "externaldrive.badge.exclamationmark"
                title: DictationModel.heldOnlyInMemory ? qsTr("Dictations are held only in memory")
                                                       : qsTr("Dictations are not saved yet")
                message: DictationModel.saveProblem
                // Their words, to keep somewhere else meanwhile.
                buttonText: DictationModel.heldOnlyInMemory ? qsTr("Copy") : ""
                onButtonClicked: DictationModel.copyHeldDictations()
            }

            // The desktop's own binding still has to be set up (Wayland).
            Banner {
                objectName: "shortcutSetupBanner"
                width: page.width
                visible: home.shortcutSetupNeeded
                symbol: "keyboard"
                title: qsTr("Set up the dictation shortcut")
                message: home.shortcutSetupMessage
                buttonText: qsTr("Open settings")
                onButtonClicked: DictationModel.pendingTab = Tab.general
            }

            // The first-run setup was put away before its end.
            Banner {
                objectName: "setupUnfinishedBanner"
                width: page.width
                visible: DictationModel.showOnboarding
                symbol: "sparkles"
                title: qsTr("Setup isn\u2019t finished")
                message: qsTr("Finish it to set up your shortcut, reading comfort and own words.")
                buttonText: qsTr("Finish setup")
                onButtonClicked: DictationModel.runSetupAgain()
            }

            // No session bus: what is off for it.
            Banner {
                objectName: "sessionBusBanner"
                width: page.width
                visible: home.sessionBusMessage.length > 0
                symbol: "exclamationmark.triangle.fill"
                title: home.sessionBusTitle
                message: home.sessionBusMessage
            }

            // 3. Shortcuts blocked by secure input.
            Banner {
                objectName: "secureInputBanner"
                width: page.width
                visible: home.secureInputMessage.length > 0
                symbol: "keyboard.badge.exclamationmark"
                title: qsTr("Shortcuts are blocked")
                message: home.secureInputMessage
            }

            // 4. The last run ended in a crash.
            Rectangle {
                objectName: "crashNotice"
                width: page.width
                visible: DictationModel.crashReport.toString().length > 0
                implicitHeight: crashRow.implicitHeight + 24
                radius: 12
                color: ThemeManager.alpha(ThemeManager.palette.warn, root.dark ? 0.16 : 0.18)
                border.width: 1
                border.color: ThemeManager.alpha(ThemeManager.palette.warn, 0.28)
                RowLayout {
                    id: crashRow
                    x: 16
                    y: 12
                    width: parent.width - 32
                    spacing: 12
                    Symbol {
                        symbol: "exclamationmark.triangle.fill"
                        size: 15
                        color: ThemeManager.palette.warn
                    }
                    ZText {
                        Layout.fillWidth: true
                        text: qsTr("Vocelle quit unexpectedly last time.")
                        font: ThemeManager.typography.display(13, Font.Medium)
                        wrapMode: Text.Wrap
                    }
                    AbstractButton {
                        objectName: "revealCrashReport"
                        text: qsTr("Reveal crash report")
                        Accessible.role: Accessible.Button
                        Accessible.onPressAction: clicked()
                        Accessible.name: text
                        focusPolicy: Qt.TabFocus
                        id: revealCrash
                        padding: 2
                        contentItem: ZText {
                            text: revealCrash.text
                            font: ThemeManager.typography.display(12.5, Font.DemiBold)
                            color: ThemeManager.palette.accent
                            Accessible.ignored: true
                        }
                        background: Rectangle {
                            radius: 4
                            color: "transparent"
                            border.width: revealCrash.visualFocus ? 2 : 0
                            border.color: ThemeManager.palette.accent
                        }
                        onClicked: home.revealCrashReport()
                    }
                    AbstractButton {
                        objectName: "dismissCrashNotice"
                        Accessible.role: Accessible.Button
                        Accessible.onPressAction: clicked()
                        Accessible.name: qsTr("Dismiss crash notice")
                        focusPolicy: Qt.TabFocus
                        implicitWidth: 18
                        implicitHeight: 18
                        id: dismissCrash
                        contentItem: Item {
                            Symbol {
                                anchors.centerIn: parent
                                symbol: "xmark"
                                size: 11
                                color: ThemeManager.palette.ink3
                            }
                        }
                        background: Rectangle {
                            radius: 4
                            color: "transparent"
                            border.width: dismissCrash.visualFocus ? 1 : 0
                            border.color: ThemeManager.palette.accent
                        }
                        onClicked: DictationModel.dismissCrashReport()
                    }
                }
            }

            // 5. The hero: record button and what it is doing.
            Rectangle {
                objectName: "hero"
                width: page.width
                implicitHeight: Math.max(76, heroText.implicitHeight) + 48
                radius: 16
                color: ThemeManager.palette.card
                border.width: 1
                border.color: ThemeManager.palette.line

                RecordButton {
                    id: recordButton
                    objectName: "recordButton"
                    x: 26
                    anchors.verticalCenter: parent.verticalCenter
                }
                // The live text's previous words, fading out over the new ones.
                ZText {
                    id: liveGhost
                    property font beforeFont
                    property color beforeColor
                    x: heroText.x + liveText.x
                    y: heroText.y + liveText.y
                    width: liveText.width
                    visible: opacity > 0
                    opacity: 0
                    wrapMode: Text.Wrap
                    lineHeightMode: Text.FixedHeight
                    lineHeight: ThemeManager.typography.lineHeight(font) + 3
                    Accessible.ignored: true
                }
                ParallelAnimation {
                    id: liveChange
                    NumberAnimation { target: liveText; property: "opacity"; from: 0; to: 1; duration: 150; easing.type: Easing.OutQuad }
                    NumberAnimation { target: liveGhost; property: "opacity"; from: 1; to: 0; duration: 150; easing.type: Easing.OutQuad }
                }
                Column {
                    id: heroText
                    anchors.left: recordButton.right
                    anchors.leftMargin: 24
                    anchors.right: parent.right
                    anchors.rightMargin: 26
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8

                    ZText {
                        id: liveText
                        objectName: "liveText"
                        width: parent.width
                        visible: DictationModel.isRecording
                        readonly property bool listening: DictationModel.partial.length === 0
                        text: listening ? qsTr("Listening…") : DictationModel.partial
                        font: ThemeManager.typography.display(16, listening ? Font.Medium : Font.Normal)
                        color: listening ? ThemeManager.palette.ink2 : ThemeManager.palette.ink
                        wrapMode: Text.Wrap
                        lineHeightMode: Text.FixedHeight
                        lineHeight: ThemeManager.typography.lineHeight(font) + 3
                        Behavior on color { ColorAnimation { duration: ThemeManager.reduceMotion ? 0 : 150; easing.type: Easing.OutQuad } }

                        // Each change cross-fades from the text shown before.
                        property string before
                        onTextChanged: {
                            if (visible && before.length > 0 && !ThemeManager.reduceMotion) {
                                liveGhost.text = before
                                liveGhost.font = liveGhost.beforeFont
                                liveGhost.color = liveGhost.beforeColor
                                liveChange.restart()
                            }
                            before = text
                            liveGhost.beforeFont = font
                            liveGhost.beforeColor = color
                        }
                        onVisibleChanged: if (!visible) { liveChange.complete(); before = "" }
                    }
                    ZText {
                        objectName: "invitation"
                        width: parent.width
                        visible: !DictationModel.isRecording
                        textFormat: Text.RichText
                        text: root.withHotKey(qsTr("Tap to dictate, or press "), qsTr(" anywhere"), 13)
                        font: ThemeManager.typography.display(16, Font.Medium)
                        wrapMode: Text.Wrap
                        Accessible.name: qsTr("Tap to dictate, or press ") + root.hotKeyText + qsTr(" anywhere")
                    }
                    Flow {
                        objectName: "modelLine"
                        width: parent.width
                        visible: !DictationModel.isRecording
                        spacing: 9
                        readonly property color dot: DictationModel.modelReady ? ThemeManager.palette.green
                                                    : DictationModel.modelMissing ? ThemeManager.palette.live
                                                    : ThemeManager.palette.accent
                        // The model that serves: base.en while Parakeet is still on its way.
                        readonly property string modelText: DictationModel.modelLine
                        Row {
                            id: modelRow
                            spacing: 6
                            Rectangle {
                                anchors.verticalCenter: parent.verticalCenter
                                width: 6
                                height: 6
                                radius: 3
                                color: parent.parent.dot
                            }
                            ZText {
                                id: modelText
                                objectName: "modelText"
                                width: Math.min(implicitWidth, modelRow.parent.width - 12)
                                wrapMode: Text.Wrap
                                text: parent.parent.modelText
                                font: ThemeManager.typography.display(13, Font.Normal)
                                color: ThemeManager.palette.ink2
                            }
                        }
                        ZText {
                            id: separator
                            // Only between the two parts when they share a line.
                            visible: modelText.implicitWidth + 12 + implicitWidth + privacyText.implicitWidth
                                     + 2 * parent.spacing <= parent.width
                            text: "·"
                            font: ThemeManager.typography.display(13, Font.Normal)
                            color: ThemeManager.palette.ink3
                        }
                        ZText {
                            id: privacyText
                            width: Math.min(implicitWidth, parent.width)
                            wrapMode: Text.Wrap
                            text: PlatformWording.homeModelPrivacy
                            font: ThemeManager.typography.display(13, Font.Normal)
                            color: ThemeManager.palette.ink2
                        }
                    }
                    // Why the chosen model is missing, as every screen says it.
                    Row {
                        objectName: "modelProblemRow"
                        width: parent.width
                        visible: !DictationModel.isRecording && DictationModel.modelProblem !== ""
                        spacing: 6
                        Symbol {
                            id: problemMark
                            symbol: "exclamationmark.triangle.fill"
                            size: ThemeManager.typography.scaled(13)
                            color: ThemeManager.palette.warn
                        }
                        ZText {
                            objectName: "modelProblem"
                            width: parent.width - parent.spacing - problemMark.width
                            text: DictationModel.modelProblem
                            font: ThemeManager.typography.display(12, Font.Medium)
                            color: ThemeManager.palette.warn
                            wrapMode: Text.Wrap
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                    }
                    DownloadProgress {
                        objectName: "modelDownload"
                        width: Math.min(parent.width, 420 * ThemeManager.comfort.textScale)
                        visible: !DictationModel.isRecording && speechModel.downloading
                        fraction: speechModel.fraction
                        text: speechModel.downloadText
                    }
                    Row {
                        objectName: "hotKeyConflict"
                        width: parent.width
                        visible: !DictationModel.isRecording && DictationModel.hotKeyConflict
                        spacing: 6
                        Symbol {
                            id: conflictMark
                            symbol: "exclamationmark.triangle.fill"
                            size: ThemeManager.typography.scaled(13)
                            color: ThemeManager.palette.warn
                        }
                        ZText {
                            width: parent.width - parent.spacing - conflictMark.width
                            text: root.hotKeyShown + qsTr(" is in use by another app — set a new shortcut in Settings → General.")
                            font: ThemeManager.typography.display(12, Font.Medium)
                            color: ThemeManager.palette.warn
                            wrapMode: Text.Wrap
                            Accessible.name: root.hotKeyText + qsTr(" is in use by another app — set a new shortcut in Settings → General.")
                        }
                    }
                }
            }

            // 6. Six stat cards, as many columns as fit at 132 or wider (wider
            // with larger text, so the labels are not cut short), in rows of
            // equal length: 6, 3 + 3, 2 + 2 + 2 or one above the other, never
            // a short last row with a hole beside it.
            Grid {
                id: grid
                objectName: "statGrid"
                width: page.width
                readonly property real minimumCell: 132 * Math.max(1, ThemeManager.comfort.textScale)
                readonly property int fit: Math.max(1, Math.min(6, Math.floor((width + 12) / (minimumCell + 12))))
                columns: fit >= 6 ? 6 : fit >= 3 ? 3 : fit
                rowSpacing: 12
                columnSpacing: 12
                readonly property real cellWidth: (width - (columns - 1) * 12) / columns
                // Every card as tall as the tallest, so the rows line up.
                readonly property real cellHeight: {
                    let tallest = 0
                    for (let i = 0; i < children.length; ++i)
                        if (children[i].hasOwnProperty("highlight"))
                            tallest = Math.max(tallest, children[i].implicitHeight)
                    return tallest
                }
                Repeater {
                    model: [
                        [home.dictations, qsTr("Dictations"), false],
                        [home.wordsDictated, qsTr("Words dictated"), false],
                        [home.timeSaved, qsTr("Time saved vs typing"), true],
                        [home.fasterThanTyping, qsTr("Faster than typing"), false],
                        [home.speakingSpeed, qsTr("Your speaking speed (wpm)"), false],
                        [home.endToEnd, qsTr("End-to-end vs typed wpm"), false]
                    ]
                    StatCard {
                        required property var modelData
                        width: grid.cellWidth
                        height: grid.cellHeight
                        value: modelData[0]
                        label: modelData[1]
                        highlight: modelData[2]
                        tint: ThemeManager.palette.accent
                    }
                }
            }

            // 7. When and how the time goes, or how to begin.
            // Side by side while the hours keep room to read; else one above the other.
            GridLayout {
                id: activity
                objectName: "activityRow"
                width: page.width
                visible: home.hasHistory
                readonly property bool stacked: width - columnSpacing - 240 < 300 * ThemeManager.comfort.textScale
                columns: stacked ? 1 : 2
                columnSpacing: 14
                rowSpacing: 14
                Card {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    spacing: 12
                    CapsLabel { text: qsTr("When you dictate") }
                    Heatmap {
                        objectName: "heatmap"
                        width: parent.width
                        counts: home.hourCounts
                    }
                    RowLayout {
                        width: parent.width
                        Repeater {
                            model: ["12a", "6a", "12p", "6p", "11p"]
                            ZText {
                                required property string modelData
                                required property int index
                                Layout.fillWidth: index < 4
                                text: modelData
                                font: ThemeManager.typography.mono(9, Font.Medium)
                                color: ThemeManager.palette.ink3
                            }
                        }
                    }
                }
                Card {
                    Layout.preferredWidth: 240
                    Layout.fillWidth: activity.stacked
                    Layout.alignment: Qt.AlignTop
                    spacing: 12
                    CapsLabel {
                        width: parent.width
                        text: qsTr("Speaking vs processing")
                        wrapMode: Text.Wrap
                    }
                    TimeSplit {
                        objectName: "timeSplit"
                        width: parent.width
                        speak: home.speakMinutes
                        proc: home.procMinutes
                    }
                }
            }
            Card {
                objectName: "gettingStarted"
                width: page.width
                visible: !home.hasHistory
                spacing: 10
                CapsLabel { text: qsTr("Getting started") }
                ZText {
                    objectName: "gettingStartedShortcut"
                    width: parent.width
                    textFormat: Text.RichText
                    text: root.withHotKey(qsTr("Press "), qsTr(" anywhere and start talking."), 15)
                    font: ThemeManager.typography.display(17, Font.Medium)
                    wrapMode: Text.Wrap
                    Accessible.name: qsTr("Press ") + root.hotKeyText + qsTr(" anywhere and start talking.")
                }
                ZText {
                    width: parent.width
                    text: qsTr("Your speaking speed, time saved, and daily rhythm will chart here once you've dictated a few times.")
                    font: ThemeManager.typography.display(13, Font.Normal)
                    color: ThemeManager.palette.ink2
                    wrapMode: Text.Wrap
                    lineHeightMode: Text.FixedHeight
                    lineHeight: ThemeManager.typography.lineHeight(font) + 2
                }
            }

            // 8. The latest output.
            Card {
                id: latestCard
                objectName: "latestOutput"
                width: page.width
                visible: DictationModel.lastFinal.length > 0
                onYChanged: if (root.keepLatestInView) Qt.callLater(root.showLatest)
                onHeightChanged: if (root.keepLatestInView) Qt.callLater(root.showLatest)
                onVisibleChanged: if (root.keepLatestInView) Qt.callLater(root.showLatest)
                spacing: 12
                RowLayout {
                    width: parent.width
                    spacing: 8
                    CapsLabel {
                        Layout.alignment: Qt.AlignTop
                        text: qsTr("Latest output")
                    }
                    CopyButton {
                        objectName: "copyLatest"
                        Layout.alignment: Qt.AlignTop
                        text: DictationModel.lastFinal
                    }
                    Item { Layout.fillWidth: true }
                    Column {
                        Layout.alignment: Qt.AlignTop
                        spacing: 2
                        ZText {
                            anchors.right: parent.right
                            text: DictationModel.lastSpeakLine
                            font: ThemeManager.typography.mono(11, Font.DemiBold)
                            color: ThemeManager.palette.accent
                        }
                        ZText {
                            anchors.right: parent.right
                            text: DictationModel.lastTiming
                            font: ThemeManager.typography.mono(10, Font.Medium)
                            color: ThemeManager.palette.ink3
                        }
                    }
                }
                TextEdit {
                    objectName: "latestText"
                    width: parent.width
                    text: DictationModel.lastFinal
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    font: ThemeManager.typography.display(15, Font.Normal)
                    color: ThemeManager.palette.ink
                    selectionColor: ThemeManager.alpha(ThemeManager.palette.accent, 0.35)
                    selectedTextColor: ThemeManager.palette.ink
                    textFormat: TextEdit.PlainText
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    Accessible.description: qsTr("Latest output")
                }
                Rectangle {
                    width: parent.width
                    height: 1
                    visible: DictationModel.lastRaw.length > 0
                    color: ThemeManager.palette.line
                }
                CapsLabel {
                    visible: DictationModel.lastRaw.length > 0
                    text: qsTr("Raw transcript")
                }
                TextEdit {
                    objectName: "rawText"
                    width: parent.width
                    visible: DictationModel.lastRaw.length > 0
                    text: DictationModel.lastRaw
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    font: ThemeManager.typography.mono(12, Font.Medium)
                    color: ThemeManager.palette.ink3
                    selectionColor: ThemeManager.alpha(ThemeManager.palette.accent, 0.35)
                    textFormat: TextEdit.PlainText
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    Accessible.description: qsTr("Raw transcript")
                }
                Row {
                    anchors.right: parent.right
                    spacing: 8
                    QuickAction {
                        id: styleMenuButton
                        anchors.verticalCenter: parent.verticalCenter
                        objectName: "styleMenu"
                        text: DictationModel.recleaning ? qsTr("Polishing…") : qsTr("Try another style")
                        symbol: DictationModel.recleaning ? "hourglass" : "wand.and.stars"
                        role: ThemeManager.palette.plum
                        fill: root.dark ? 0.18 : 0.14
                        leftPadding: 9
                        rightPadding: 9
                        topPadding: 5
                        bottomPadding: 5
                        enabled: home.restyleEnabled
                        opacity: enabled ? 1 : 0.5
                        help: qsTr("Re-run cleanup on the raw transcript with a different style, and copy the result")
                        Accessible.name: qsTr("Try another cleanup style")
                        background: Rectangle {
                            radius: 9
                            color: ThemeManager.alpha(ThemeManager.palette.plum, root.dark ? 0.18 : 0.14)
                            border.width: styleMenuButton.visualFocus ? 2 : 1
                            border.color: ThemeManager.alpha(ThemeManager.palette.plum, styleMenuButton.visualFocus ? 0.8 : 0.24)
                        }
                        onClicked: styleMenu.popup(styleMenuButton, 0, styleMenuButton.height)
                        Menu {
                            id: styleMenu
                            Instantiator {
                                model: home.styleNames
                                delegate: MenuItem {
                                    required property string modelData
                                    required property int index
                                    text: modelData
                                    onTriggered: home.restyle(index)
                                }
                                onObjectAdded: (index, object) => styleMenu.insertItem(index, object)
                                onObjectRemoved: (index, object) => styleMenu.removeItem(object)
                            }
                        }
                    }
                    QuickAction {
                        id: editButton
                        anchors.verticalCenter: parent.verticalCenter
                        objectName: "editAndTeach"
                        text: qsTr("Edit & teach")
                        symbol: "pencil"
                        role: ThemeManager.palette.accent
                        fill: root.dark ? 0.16 : 0.14
                        enabled: home.latestEntryId.length > 0
                        opacity: enabled ? 1 : 0.5
                        Accessible.name: text
                        background: Rectangle {
                            radius: 9
                            color: ThemeManager.alpha(ThemeManager.palette.accent, root.dark ? 0.16 : 0.14)
                            border.width: editButton.visualFocus ? 2 : 1
                            border.color: ThemeManager.alpha(ThemeManager.palette.accent, editButton.visualFocus ? 0.8 : 0.24)
                        }
                        onClicked: root.editing = home.latestEntryId
                    }
                }
            }
        }
    }

    Loader {
        objectName: "editSheetLoader"
        active: root.editing.length > 0
        sourceComponent: EditSheet {
            transientParent: root.Window.window
            entryId: root.editing
            visible: true
            onClosing: root.editing = ""
            onDone: root.editing = ""
        }
    }
}
