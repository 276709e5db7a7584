import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import Vocelle

// The nerd data: time saved, speeds, records, 30-day trends, the weekly
// rhythm, the apps and corrections, and the pipeline under the hood.
Rectangle {
    id: root
    objectName: "stats"
    color: ThemeManager.palette.bg

    property bool showInternals: false
    property var typingTestWindow: null
    readonly property bool holdsWork: typingTestWindow !== null // an open sheet keeps the window here

    StatsScreenModel {
        id: stats
        objectName: "statsModel"
        model: DictationModel
    }
    // The training log is read each time the screen shows.
    Component.onCompleted: stats.reload()
    ShownAgain { onShown: stats.reload() }

    function openTypingTest() {
        if (typingTestWindow)
            return
        typingTestWindow = typingTest.createObject(root, { transientParent: root.Window.window })
        typingTestWindow.closing.connect(() => Qt.callLater(root.closeTypingTest))
        typingTestWindow.show()
    }
    function closeTypingTest() {
        if (!typingTestWindow)
            return
        const w = typingTestWindow
        typingTestWindow = null
        w.close()
        w.destroy()
    }
    Connections {
        target: AppDelegate
        function onCloseSheets() { root.closeTypingTest() }
    }
    Component {
        id: typingTest
        TypingTestSheet { }
    }

    function tone(name) {
        const p = ThemeManager.palette
        switch (name) {
        case "green": return p.green
        case "accent": return p.accent
        case "plum": return p.plum
        case "live": return p.live
        default: return p.ink
        }
    }

    // A 1-point rule between the blocks of a card.
    component Rule: Rectangle {
        height: 1
        color: ThemeManager.palette.line
    }
    // A card's title row: the caps label, and a note on the right.
    component CardHeader: RowLayout {
        id: cardHeader
        property string title
        property string note
        property color noteColor: ThemeManager.palette.ink3
        property real noteSize: 9.5
        spacing: 8
        CapsLabel {
            Layout.alignment: Qt.AlignVCenter
            text: cardHeader.title
        }
        Item { Layout.fillWidth: true; implicitHeight: 1 }
        ZText {
            Layout.alignment: Qt.AlignVCenter
            Layout.maximumWidth: Math.max(implicitWidth, cardHeader.width / 2)
            visible: text.length > 0
            text: cardHeader.note
            font: ThemeManager.typography.mono(cardHeader.noteSize, Font.Medium)
            color: cardHeader.noteColor
            elide: Text.ElideRight
        }
    }
    // A small text under a block.
    component Caption: ZText {
        font: ThemeManager.typography.display(10.5, Font.Normal)
        color: ThemeManager.palette.ink3
        wrapMode: Text.Wrap
    }
    // How often each value occurs: a title, a bar per value, a caption.
    component Distribution: Column {
        id: dist
        property string title
        property string caption
        property var rows
        spacing: 6
        ZText {
            text: dist.title
            font: ThemeManager.typography.display(12, Font.Medium)
            color: ThemeManager.palette.ink2
        }
        Repeater {
            model: dist.rows
            StatBar {
                required label
                required property int count
                required property int maxCount
                width: dist.width
                value: count
                maxValue: maxCount
                tint: ThemeManager.palette.plum
            }
        }
        Caption {
            width: dist.width
            text: dist.caption
        }
    }

    ScrollView {
        id: scroll
        anchors.fill: parent
        contentWidth: availableWidth
        clip: true
        ScrollBar.vertical.policy: ScrollBar.AsNeeded

        Column {
            id: page
            x: 30
            width: scroll.availableWidth - 60
            topPadding: 30
            bottomPadding: 30
            spacing: 20

            Column {
                width: parent.width
                spacing: 7
                CapsLabel { text: qsTr("The nerd data") }
                ZText {
                    text: qsTr("Stats")
                    font: ThemeManager.typography.display(26, Font.DemiBold)
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
            }

            Item {
                width: parent.width
                visible: !stats.hasHistory
                implicitHeight: empty.implicitHeight + 40
                EmptyState {
                    id: empty
                    objectName: "emptyState"
                    y: 40
                    width: parent.width
                    height: implicitHeight
                    title: qsTr("No stats yet")
                    symbol: "chart.bar"
                    message: qsTr("Dictate a few times and your numbers show up here.")
                }
            }

            // The hero: time saved, its running total, the typing speed.
            Card {
                objectName: "hero"
                width: parent.width
                visible: stats.hasHistory
                spacing: 12
                CapsLabel { text: qsTr("Time saved vs typing") }
                ZText {
                    objectName: "timeSaved"
                    width: parent.width
                    text: stats.timeSaved
                    font: ThemeManager.typography.mono(44, Font.DemiBold)
                    color: ThemeManager.palette.green
                    fontSizeMode: Text.HorizontalFit
                    minimumPointSize: font.pointSize * 0.5
                    maximumLineCount: 1
                }
                AreaLineChart {
                    objectName: "cumulativeChart"
                    width: parent.width
                    height: 84
                    visible: stats.showCumulative
                    values: stats.cumulativeSaved
                    curve: AreaLineChart.Monotone
                    tint: ThemeManager.palette.green
                    fillTop: 0.3
                    fillBottom: 0.02
                    lineWidth: 2
                    labelFont: ThemeManager.typography.mono(9, Font.Medium)
                    labelColor: ThemeManager.palette.ink2 // small labels: the secondary ink
                    gridColor: ThemeManager.palette.line
                    Accessible.role: Accessible.Chart
                    Accessible.name: qsTr("Cumulative minutes saved over the last 30 days")
                }
                ZText {
                    objectName: "savedSentence"
                    width: parent.width
                    text: stats.savedSentence
                    font: ThemeManager.typography.display(12, Font.Normal)
                    color: ThemeManager.palette.ink3
                    wrapMode: Text.Wrap
                }
                Flow {
                    width: parent.width
                    spacing: 10
                    // The typing speed: its label and a minus/plus pair.
                    Row {
                        id: stepper
                        objectName: "typingStepper"
                        // Grows with larger text, as the label beside it does.
                        readonly property real k: Math.max(1, ThemeManager.comfort.textScale)
                        spacing: 8
                        // One stop for the keyboard, a spin box: Up or Right
                        // one faster, Down or Left one slower, Page Up and
                        // Page Down ten, Home and End the ends.
                        activeFocusOnTab: true
                        Accessible.role: Accessible.SpinBox
                        // The number is its value: a screen reader says it
                        // once when it changes.
                        Accessible.name: qsTr("Your typing speed in words per minute")
                        // The value and its range as the accessibility layer
                        // reads them; a value it sets is taken (within the range).
                        property int value: stats.typingWpm
                        readonly property int minimumValue: 10
                        readonly property int maximumValue: 250
                        readonly property int stepSize: 1
                        onValueChanged: {
                            if (value === stats.typingWpm)
                                return
                            stats.stepTypingSpeed(value - stats.typingWpm)
                            value = Qt.binding(() => stats.typingWpm)
                        }
                        Accessible.onIncreaseAction: stats.stepTypingSpeed(1)
                        Accessible.onDecreaseAction: stats.stepTypingSpeed(-1)
                        Keys.onPressed: event => {
                            const by = { [Qt.Key_Up]: 1, [Qt.Key_Right]: 1, [Qt.Key_Down]: -1, [Qt.Key_Left]: -1,
                                         [Qt.Key_PageUp]: 10, [Qt.Key_PageDown]: -10,
                                         [Qt.Key_Home]: minimumValue - value, [Qt.Key_End]: maximumValue - value }[event.key]
                            if (by === undefined || event.modifiers !== Qt.NoModifier)
                                return
                            event.accepted = true
                            stats.stepTypingSpeed(by)
                        }
                        ZText {
                            anchors.verticalCenter: parent.verticalCenter
                            // Wraps before the pair is pushed out of a narrow card.
                            width: Math.min(implicitWidth, stepper.parent.width - 60 * stepper.k - stepper.spacing)
                            wrapMode: Text.Wrap
                            text: stats.typingLabel
                            font: ThemeManager.typography.display(12, Font.Medium)
                            color: ThemeManager.palette.ink2
                            Accessible.ignored: true
                        }
                        Rectangle {
                            objectName: "typingStepperBox"
                            anchors.verticalCenter: parent.verticalCenter
                            width: 52 * stepper.k
                            height: 22 * stepper.k
                            radius: 6
                            color: ThemeManager.palette.cardHi
                            border.width: stepper.activeFocus ? 2 : 1
                            border.color: stepper.activeFocus ? ThemeManager.palette.accent : ThemeManager.palette.lineHi
                            Repeater {
                                model: [-1, 1]
                                AbstractButton {
                                    required property int modelData
                                    required property int index
                                    objectName: modelData < 0 ? "typingDown" : "typingUp"
                                    x: index * 26 * stepper.k
                                    width: 26 * stepper.k
                                    height: 22 * stepper.k
                                    // The keyboard works the spin box itself.
                                    focusPolicy: Qt.NoFocus
                                    autoRepeat: true
                                    enabled: modelData < 0 ? stats.typingWpm > 10 : stats.typingWpm < 250
                                    Accessible.role: Accessible.Button
                                    Accessible.name: modelData < 0 ? qsTr("Slower") : qsTr("Faster")
                                    Accessible.onPressAction: clicked()
                                    onClicked: stats.stepTypingSpeed(modelData)
                                    contentItem: Item {
                                        Symbol {
                                            anchors.centerIn: parent
                                            symbol: parent.parent.modelData < 0 ? "minus" : "plus"
                                            size: 11 * stepper.k
                                            color: parent.parent.enabled ? ThemeManager.palette.ink : ThemeManager.palette.ink3
                                        }
                                    }
                                    background: Rectangle {
                                        radius: 6
                                        color: parent.down ? ThemeManager.palette.line : "transparent"
                                    }
                                }
                            }
                            Rectangle {
                                x: 26 * stepper.k
                                y: 4 * stepper.k
                                width: 1
                                height: 14 * stepper.k
                                color: ThemeManager.palette.lineHi
                            }
                        }
                    }
                    SettingsButton {
                        objectName: "typingTestButton"
                        text: qsTr("Take a typing test")
                        font: ThemeManager.typography.display(11.5, Font.Medium)
                        topPadding: 3
                        bottomPadding: 3
                        onClicked: root.openTypingTest()
                    }
                }
            }

            // Eight tiles, as many 150-point-or-wider columns as fit.
            Grid {
                id: tiles
                objectName: "tiles"
                width: parent.width
                visible: stats.hasHistory
                readonly property real minimumCell: 150 * Math.max(1, ThemeManager.comfort.textScale)
                columns: Math.max(1, Math.floor((width + 12) / (minimumCell + 12)))
                rowSpacing: 12
                columnSpacing: 12
                readonly property real cellWidth: (width - (columns - 1) * 12) / columns
                readonly property real cellHeight: {
                    let tallest = 0
                    for (let i = 0; i < children.length; ++i)
                        if (children[i].hasOwnProperty("hasDelta"))
                            tallest = Math.max(tallest, children[i].implicitHeight)
                    return tallest
                }
                Repeater {
                    model: stats.tiles
                    StatTile {
                        required label
                        required value
                        required property string tone
                        required property var change
                        required property int index
                        width: tiles.cellWidth
                        height: tiles.cellHeight
                        tint: root.tone(tone)
                        // Only the multiplier carries a chip, and only with a change to show.
                        hasDelta: index === 2 && change !== undefined && change !== null
                        delta: change
                    }
                }
            }

            // Records.
            Card {
                objectName: "records"
                width: parent.width
                visible: stats.hasHistory
                spacing: 12
                CapsLabel { text: qsTr("Records") }
                // The chips wrap where a narrow window has no room for a row of them.
                Flow {
                    id: chips
                    width: parent.width
                    spacing: 10
                    Repeater {
                        model: stats.records
                        RecordChip {
                            required property string symbol
                            required value
                            required label
                            icon: symbol
                            tint: ThemeManager.palette.live
                        }
                    }
                }
            }

            // Trends of the last 30 days.
            Card {
                objectName: "trends"
                width: parent.width
                visible: stats.hasHistory
                spacing: 14
                CardHeader {
                    width: parent.width
                    title: qsTr("Trends · last 30 days")
                    note: qsTr("vs previous 7 days")
                }
                TrendChart {
                    objectName: "speedTrend"
                    width: parent.width
                    title: qsTr("Faster than typing")
                    headline: stats.speedHeadline
                    change: stats.speedChange
                    tint: ThemeManager.palette.green
                    values: stats.speedValues
                    shown: stats.dictationDays
                    dayNames: stats.dayNames
                }
                Rule { width: parent.width }
                TrendChart {
                    objectName: "minutesTrend"
                    width: parent.width
                    title: qsTr("Minutes saved per day")
                    headline: stats.minutesHeadline
                    change: stats.minutesChange
                    tint: ThemeManager.palette.accent
                    values: stats.minutesValues
                    dayNames: stats.dayNames
                }
                Rule { width: parent.width }
                TrendChart {
                    objectName: "wordsTrend"
                    width: parent.width
                    title: qsTr("Avg words per dictation")
                    headline: stats.wordsHeadline
                    change: stats.wordsChange
                    tint: ThemeManager.palette.plum
                    values: stats.wordsValues
                    shown: stats.dictationDays
                    dayNames: stats.dayNames
                }
                ZText {
                    width: parent.width
                    text: stats.trendCaption
                    font: ThemeManager.typography.display(11, Font.Normal)
                    color: ThemeManager.palette.ink3
                    wrapMode: Text.Wrap
                }
            }

            // The rhythm: weekday × hour, and words per day.
            Card {
                objectName: "rhythm"
                width: parent.width
                visible: stats.hasHistory
                spacing: 12
                CardHeader {
                    width: parent.width
                    title: qsTr("Your rhythm")
                    note: stats.busiestLabel
                    noteColor: ThemeManager.palette.accent
                    noteSize: 10.5
                }
                RhythmHeatmap {
                    objectName: "rhythmHeatmap"
                    width: Math.min(parent.width, implicitWidth)
                    cells: stats.heatCells
                }
                Item {
                    width: parent.width
                    height: 5
                    Rule { y: 2; width: parent.width }
                }
                ZText {
                    text: qsTr("Words per day · last 14 days")
                    font: ThemeManager.typography.display(12, Font.Medium)
                    color: ThemeManager.palette.ink2
                }
                DayBars {
                    objectName: "wordBars"
                    width: parent.width
                    height: 48
                    counts: stats.wordsPerDay
                    accessibleName: qsTr("Words per day · last 14 days")
                }
            }

            // The apps and the most-corrected words.
            Column {
                objectName: "vocabulary"
                width: parent.width
                visible: stats.hasHistory
                spacing: 20
                Card {
                    objectName: "apps"
                    width: parent.width
                    spacing: 12
                    CapsLabel { text: qsTr("Apps you dictate into") }
                    Repeater {
                        model: stats.apps
                        StatBar {
                            required label
                            required property int count
                            required property int maxCount
                            width: parent.width
                            value: count
                            maxValue: maxCount
                            tint: ThemeManager.palette.accent
                        }
                    }
                    ZText {
                        width: parent.width
                        visible: stats.apps.count === 0
                        text: qsTr("Which app you dictate into is recorded going forward — dictate somewhere and it'll show up here.")
                        font: ThemeManager.typography.display(11.5, Font.Normal)
                        color: ThemeManager.palette.ink3
                        wrapMode: Text.Wrap
                    }
                }
                Card {
                    objectName: "corrections"
                    width: parent.width
                    spacing: 12
                    CardHeader {
                        width: parent.width
                        title: qsTr("Most-corrected words")
                        note: qsTr("words Vocelle is learning")
                    }
                    Repeater {
                        model: stats.corrections
                        RowLayout {
                            required property string label
                            required property string detail
                            required property string value
                            width: parent.width
                            spacing: 10
                            Accessible.role: Accessible.StaticText
                            Accessible.name: label + " " + qsTr("becomes") + " " + detail + ", " + value + "×"
                            ZText {
                                Layout.maximumWidth: (parent.width - 60) / 2
                                text: parent.label
                                font: ThemeManager.typography.mono(12.5, Font.Medium)
                                color: ThemeManager.palette.ink3
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                // Struck through: what was heard is what gets replaced.
                                Rectangle {
                                    y: Math.round(parent.height / 2)
                                    width: Math.min(parent.width, parent.contentWidth)
                                    height: 1
                                    color: ThemeManager.palette.ink3
                                }
                            }
                            Symbol {
                                symbol: "arrow.right"
                                size: ThemeManager.typography.scaled(10)
                                color: ThemeManager.palette.ink3
                            }
                            ZText {
                                Layout.maximumWidth: (parent.width - 60) / 2
                                text: parent.detail
                                font: ThemeManager.typography.mono(12.5, Font.Medium)
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                            Item { Layout.fillWidth: true; implicitHeight: 1 }
                            ZText {
                                text: qsTr("%1×").arg(parent.value)
                                font: ThemeManager.typography.mono(11, Font.DemiBold)
                                color: ThemeManager.palette.plum
                            }
                        }
                    }
                    ZText {
                        width: parent.width
                        visible: stats.corrections.count === 0
                        text: qsTr("Fix a word right after dictating (or via Home → Edit & teach) and the words you correct most show up here.")
                        font: ThemeManager.typography.display(11.5, Font.Normal)
                        color: ThemeManager.palette.ink3
                        wrapMode: Text.Wrap
                    }
                }
            }

            // Under the hood: engines, styles, waits and guard fallbacks.
            Card {
                objectName: "underTheHood"
                width: parent.width
                visible: stats.hasHistory
                spacing: 0
                AbstractButton {
                    objectName: "internalsToggle"
                    width: parent.width
                    implicitHeight: internalsHeader.implicitHeight
                    focusPolicy: Qt.TabFocus
                    checkable: true
                    checked: root.showInternals
                    onToggled: root.showInternals = checked
                    Accessible.role: Accessible.Button
                    Accessible.name: qsTr("Under the hood")
                    Accessible.checkable: true
                    Accessible.checked: root.showInternals
                    Accessible.onPressAction: toggle()
                    contentItem: RowLayout {
                        id: internalsHeader
                        spacing: 6
                        Symbol {
                            Layout.alignment: Qt.AlignVCenter
                            symbol: "chevron.right"
                            size: ThemeManager.typography.scaled(12)
                            color: ThemeManager.palette.accent
                            rotation: root.showInternals ? 90 : 0
                            Behavior on rotation { NumberAnimation { duration: ThemeManager.reduceMotion ? 0 : 120 } }
                        }
                        CardHeader {
                            Layout.fillWidth: true
                            title: qsTr("Under the hood")
                            note: qsTr("engine · timing · guards")
                        }
                    }
                    background: Rectangle {
                        color: "transparent"
                        radius: 4
                        border.width: parent.visualFocus ? 2 : 0
                        border.color: ThemeManager.palette.accent
                    }
                }
                ZText {
                    objectName: "internalsOff"
                    width: parent.width
                    visible: root.showInternals && !stats.hasRecords
                    topPadding: 10
                    text: qsTr("Turn on “Log my dictation text” in Settings → Privacy & data to see per-dictation engine and timing breakdowns.")
                    font: ThemeManager.typography.display(11.5, Font.Normal)
                    color: ThemeManager.palette.ink3
                    wrapMode: Text.Wrap
                }
                Column {
                    objectName: "internals"
                    width: parent.width
                    visible: root.showInternals && stats.hasRecords
                    topPadding: 10
                    spacing: 14
                    Distribution {
                        objectName: "engines"
                        width: parent.width
                        title: qsTr("Transcription engine")
                        rows: stats.engines
                        caption: qsTr("Which speech-to-text model heard you. Most should sit on your default.")
                    }
                    Distribution {
                        objectName: "styles"
                        width: parent.width
                        title: qsTr("Cleanup style")
                        rows: stats.styles
                        caption: qsTr("How much the text got tidied: Raw, Minimal, Polished, or Polished + bullets.")
                    }
                    Column {
                        width: parent.width
                        spacing: 6
                        ZText {
                            text: qsTr("Where the wait goes")
                            font: ThemeManager.typography.display(12, Font.Medium)
                            color: ThemeManager.palette.ink2
                        }
                        LatencyBar {
                            objectName: "latencyBar"
                            width: parent.width
                            transcribeMs: stats.transcribeMs
                            cleanupMs: stats.cleanupMs
                            transcribeText: stats.transcribeLegend
                            cleanupText: stats.cleanupLegend
                        }
                        Caption {
                            width: parent.width
                            text: qsTr("Transcribe = turning your audio into text. Cleanup = the local model tidying punctuation and filler.")
                        }
                    }
                    Column {
                        width: parent.width
                        spacing: 2
                        ZText {
                            objectName: "guardedCount"
                            text: String(stats.guardedCount)
                            font: ThemeManager.typography.mono(15, Font.DemiBold)
                        }
                        Caption {
                            width: parent.width
                            text: qsTr("Guard fallbacks — times Vocelle caught the cleanup model answering or echoing instead of tidying, and kept your raw words. Higher = the safety net working.")
                        }
                    }
                }
            }
        }
    }
}
