import QtQuick
import QtTest
import Vocelle

TestCase {
    id: test
    name: "HomeScreen"
    when: windowShown
    width: 700
    height: 400

    Heatmap { id: heat; width: 24 * 10 + 69 }
    TimeSplit { id: split; width: 200 }
    StatusPill { id: pill }

    function test_heatmapShadesAgainstTheBusiestHour_data() {
        const zeros = new Array(24).fill(0)
        const one = zeros.slice(); one[9] = 1
        const spread = zeros.slice(); spread[3] = 1; spread[4] = 2; spread[5] = 4
        return [
            { tag: "empty", counts: zeros, hour: 0, opacity: 0.06 },
            { tag: "one dictation", counts: one, hour: 9, opacity: 1.0 },
            { tag: "one of four", counts: spread, hour: 3, opacity: 0.4 },
            { tag: "two of four", counts: spread, hour: 4, opacity: 0.6 },
            { tag: "busiest", counts: spread, hour: 5, opacity: 1.0 },
            { tag: "none that hour", counts: spread, hour: 6, opacity: 0.06 },
        ]
    }
    function test_heatmapShadesAgainstTheBusiestHour(data) {
        heat.counts = data.counts
        compare(heat.opacities.length, 24)
        fuzzyCompare(heat.opacities[data.hour], data.opacity, 1e-9)
        compare(heat.cell, 10)
    }

    function test_timeSplit_data() {
        return [
            { tag: "nothing", speak: 0, proc: 0, width: 0, speakText: "Speaking 0s", procText: "Processing 0s" },
            { tag: "half and seconds", speak: 0.5, proc: 0.999, width: 200 * 0.5 / 1.499, speakText: "Speaking 30s", procText: "Processing 59s" },
            { tag: "minutes", speak: 1, proc: 12.34, width: 200 / 13.34, speakText: "Speaking 1.0 min", procText: "Processing 12.3 min" },
            { tag: "no processing", speak: 3, proc: 0, width: 200, speakText: "Speaking 3.0 min", procText: "Processing 0s" },
        ]
    }
    function test_timeSplit(data) {
        split.speak = data.speak
        split.proc = data.proc
        fuzzyCompare(split.speakWidth, data.width, 1e-6)
        compare(split.speakText, data.speakText)
        compare(split.procText, data.procText)
    }

    function test_statusPillWords() {
        pill.recording = true; pill.busy = true
        compare(pill.word, "Recording")
        compare(pill.Accessible.name, "Status: Recording")
        pill.recording = false
        compare(pill.word, "Working")
        pill.busy = false
        compare(pill.word, "Ready")
        // At rest, the session's word for the model.
        pill.modelReady = false
        pill.rest = "Loading"
        compare(pill.word, "Loading")
        compare(pill.dot, ThemeManager.palette.accent)
        pill.modelFailed = true
        pill.rest = "Model failed to load"
        compare(pill.word, "Model failed to load")
        compare(pill.Accessible.name, "Status: Model failed to load")
        compare(pill.dot, ThemeManager.palette.live)
        pill.recording = true
        compare(pill.word, "Recording")
        pill.recording = false
        pill.modelReady = true
        pill.modelFailed = false
        pill.rest = "Ready"
        compare(pill.word, "Ready")
    }

    function findAll(item, pred, out) {
        if (pred(item))
            out.push(item)
        const kids = item.children || []
        for (let i = 0; i < kids.length; ++i)
            findAll(kids[i], pred, out)
        return out
    }
    function named(root, name) {
        return findAll(root, i => i.objectName === name, [])[0]
    }

    function test_homeBeforeTheFirstDictation() {
        const component = Qt.createComponent("qrc:/qt/qml/Vocelle/Main.qml")
        compare(component.status, Component.Ready, component.errorString())
        const window = component.createObject(null, { showOnboard: false })
        tryVerify(() => window.visible)
        const home = named(window.contentItem, "home")
        verify(home, "no home screen")
        verify(named(home, "gettingStarted").visible)
        verify(!named(home, "activityRow").visible)
        verify(!named(home, "latestOutput").visible, "no latest output before a dictation")
        verify(!named(home, "crashNotice").visible)
        const record = named(home, "recordButton")
        compare(record.Accessible.name, "Start dictation")
        verify(named(home, "invitation").visible)
        verify(!named(home, "liveText").visible)
        const cards = findAll(named(home, "statGrid"), i => i.hasOwnProperty("highlight") && i.hasOwnProperty("tint"), [])
        compare(cards.length, 6)
        compare(cards.map(c => c.value), ["0", "0", "—", "—", "—", "—"])
        compare(cards.map(c => c.highlight), [false, false, true, false, false, false])
        window.destroy()
    }

    function test_latestOutputOpensEditAndTeach() {
        const component = Qt.createComponent("qrc:/qt/qml/Vocelle/Main.qml")
        const window = component.createObject(null, { showOnboard: false })
        tryVerify(() => window.visible)
        const home = named(window.contentItem, "home")
        DictationModel.beginRecording()
        compare(named(home, "recordButton").Accessible.name, "Stop dictation")
        verify(named(home, "liveText").visible)
        DictationModel.endAndProcess()
        tryVerify(() => DictationModel.lastFinal.length > 0)
        const latest = named(home, "latestOutput")
        tryVerify(() => latest.visible)
        verify(named(home, "activityRow").visible)
        compare(named(home, "latestText").text, DictationModel.lastFinal)
        const edit = named(home, "editAndTeach")
        tryVerify(() => edit.enabled)
        mouseClick(edit)
        const loader = named(home, "editSheetLoader")
        tryVerify(() => loader.item !== null && loader.item.visible)
        const sheet = loader.item
        compare(sheet.entryId, DictationModel.history[0].id)
        const editor = named(sheet.contentItem, "editor")
        compare(editor.text, DictationModel.lastFinal)
        tryVerify(() => editor.activeFocus, 1000, "the sheet opened with nothing to type in")
        editor.text = "hello there"
        mouseClick(named(sheet.contentItem, "saveButton"))
        tryVerify(() => loader.item === null)
        compare(DictationModel.history[0].text, "hello there")
        compare(DictationModel.lastFinal, "hello there")
        window.destroy()
    }

    // Sent to the latest dictation (the keyboard was refused), Home brings
    // it into view and keeps it there when something other than the user
    // scrolls it away; the user's own scrolling ends that.
    function test_offeredOutputIsBroughtIntoViewAndKept() {
        const component = Qt.createComponent("qrc:/qt/qml/Vocelle/Main.qml")
        const window = component.createObject(null, { showOnboard: false })
        tryVerify(() => window.visible)
        const home = named(window.contentItem, "home")
        DictationModel.beginRecording()
        DictationModel.endAndProcess()
        const latest = named(home, "latestOutput")
        tryVerify(() => latest.visible)
        const view = named(home, "homeScroll").contentItem
        const inView = () => {
            const top = latest.mapToItem(view, 0, 0).y
            return top >= 0 && top + latest.height <= view.height
        }
        tryVerify(() => !view.moving)
        verify(!inView(), "the card is below the fold to begin with")

        DictationModel.latestOutputOffered()
        tryVerify(inView, 5000, "not brought into view")
        view.contentY = 0
        tryVerify(inView, 5000, "not kept in view")

        const kept = view.contentY
        mouseWheel(view, view.width / 2, view.height / 2, 0, 120)
        tryVerify(() => view.contentY < kept)
        tryVerify(() => !view.moving)
        const scrolled = view.contentY
        wait(0)
        compare(view.contentY, scrolled, "the user's scrolling was undone")
        window.destroy()
    }

    // The shortcut inside the invitation is drawn in the sentence's units:
    // never taller than the sentence, and heavier with bolder text.
    function test_hotKeyInTheInvitationKeepsTheSentencesSize_data() {
        return [{ tag: "plain", scale: 1, bolder: false }, { tag: "large, bolder", scale: 1.5, bolder: true }]
    }
    function test_hotKeyInTheInvitationKeepsTheSentencesSize(data) {
        const component = Qt.createComponent("qrc:/qt/qml/Vocelle/Main.qml")
        const window = component.createObject(null, { showOnboard: false })
        tryVerify(() => window.visible)
        ThemeManager.setComfortValues(data.scale, 0, 0, data.bolder)
        try {
            const invitation = named(named(window.contentItem, "home"), "invitation")
            // Both on one line: the invitation's own text, and the sentence alone.
            const rich = Qt.createQmlObject("import QtQuick; import Vocelle; ZText { textFormat: Text.RichText }", invitation.parent)
            rich.font = invitation.font
            rich.text = invitation.text
            const plain = Qt.createQmlObject("import QtQuick; import Vocelle; ZText { }", invitation.parent)
            plain.font = invitation.font
            plain.text = invitation.Accessible.name
            verify(rich.implicitHeight <= plain.implicitHeight + 0.5,
                   "the shortcut makes the line " + rich.implicitHeight + " tall, the sentence " + plain.implicitHeight)
            rich.destroy()
            const weight = ThemeManager.typography.mono(13, Font.DemiBold).weight
            verify(invitation.text.indexOf("font-weight:" + weight + ";") >= 0, invitation.text)
            plain.destroy()
        } finally {
            ThemeManager.setComfortValues(1, 0, 0, false)
            window.destroy()
        }
    }

    // The lines a text breaks into, as laid out at its width, without the
    // marks that only allow a break.
    function shownLines(item) {
        const edit = Qt.createQmlObject("import QtQuick; TextEdit { textFormat: TextEdit.RichText; wrapMode: TextEdit.Wrap }",
                                        item.parent)
        edit.font = item.font
        edit.width = item.width
        edit.text = item.text
        const all = edit.getText(0, edit.length)
        const lines = []
        let y = -1
        for (let i = 0; i < edit.length; ++i) {
            const at = edit.positionToRectangle(i).y
            if (at !== y)
                lines.push("")
            y = at
            lines[lines.length - 1] += all[i]
        }
        edit.destroy()
        return lines.map(l => l.replace(/\u200B/g, ""))
    }

    // At the largest text with the widest spacing, in a window half a small
    // screen wide, the sentences that carry the shortcut break between its
    // keys, never inside a key's name.
    function test_theShortcutBreaksOnlyBetweenKeys() {
        const component = Qt.createComponent("qrc:/qt/qml/Vocelle/Main.qml")
        const window = component.createObject(null, { showOnboard: false, width: 640 })
        tryVerify(() => window.visible)
        ThemeManager.setComfortValues(1.5, 1.5, 8, false)
        try {
            const home = named(window.contentItem, "home")
            waitForRendering(home)
            const keys = home.hotKeyText.split("+")
            verify(keys.length > 1)
            for (const name of ["invitation", "gettingStartedShortcut"]) {
                const lines = shownLines(named(home, name))
                verify(lines.length > 1, name + " is on one line: the case is not made")
                for (const key of keys)
                    verify(lines.some(l => l.indexOf(key) >= 0), name + " breaks inside " + key + ": " + JSON.stringify(lines))
            }
        } finally {
            ThemeManager.setComfortValues(1, 0, 0, false)
            window.destroy()
        }
    }

    // The six stat tiles in rows of one length at every width: 6, 3 + 3,
    // 2 + 2 + 2 or one above the other, never 4 + 2 with a hole.
    function test_statTilesLeaveNoHole() {
        const component = Qt.createComponent("qrc:/qt/qml/Vocelle/Main.qml")
        const window = component.createObject(null, { showOnboard: false })
        tryVerify(() => window.visible)
        const grid = named(named(window.contentItem, "home"), "statGrid")
        const seen = {}
        for (let w = 130; w <= 1300; w += 30) {
            grid.width = w
            verify(6 % grid.columns === 0, w + " wide: " + grid.columns + " columns")
            verify(grid.columns === 1 || grid.cellWidth >= grid.minimumCell - 0.5, w + " wide: cells too narrow")
            seen[grid.columns] = true
        }
        compare(Object.keys(seen).sort().join(","), "1,2,3,6")
        window.destroy()
    }

    // WCAG contrast, as the palette's own test measures it.
    function contrast(a, b) {
        const channel = v => v <= 0.04045 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4)
        const lum = c => 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b)
        const la = lum(a), lb = lum(b)
        return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05)
    }
    // In the high-contrast themes the shortcut inside Home's sentences reads
    // at 7:1 on the card it sits on, as body text does there.
    function test_shortcutInTheSentenceHoldsSevenToOneInHighContrast() {
        const before = ThemeManager.theme
        const component = Qt.createComponent("qrc:/qt/qml/Vocelle/Main.qml")
        const window = component.createObject(null, { showOnboard: false })
        tryVerify(() => window.visible)
        const home = named(window.contentItem, "home")
        try {
            for (const theme of ["ebonLightHC", "ebonDarkHC"]) {
                ThemeManager.setThemeNamed(theme)
                for (const name of ["invitation", "gettingStartedShortcut"]) {
                    const text = named(home, name).text
                    const colour = /color:(#[0-9a-fA-F]{6})/.exec(text)
                    verify(colour, text)
                    const ratio = contrast(Qt.lighter(colour[1], 1.0), ThemeManager.palette.card)
                    verify(ratio >= 7, theme + " " + name + ": " + ratio.toFixed(2) + ":1")
                }
            }
        } finally {
            ThemeManager.setThemeNamed(before)
            window.destroy()
        }
    }

    // The live text's changes cross-fade in a short ease-out instead of
    // jumping.
    function test_liveTextChangesFadeIn() {
        const component = Qt.createComponent("qrc:/qt/qml/Vocelle/Main.qml")
        const window = component.createObject(null, { showOnboard: false })
        tryVerify(() => window.visible)
        const live = named(named(window.contentItem, "home"), "liveText")
        let lowest = 1
        const watch = () => { lowest = Math.min(lowest, live.opacity) }
        live.opacityChanged.connect(watch)
        DictationModel.beginRecording()
        compare(live.text, "Listening…")
        live.text = "hello there" // as a new partial transcript would
        tryCompare(live, "opacity", 1)
        verify(lowest < 0.5, "the new words showed at once")
        live.opacityChanged.disconnect(watch)
        DictationModel.endAndProcess()
        tryVerify(() => !DictationModel.isRecording && !DictationModel.busy)
        window.destroy()
    }
}
