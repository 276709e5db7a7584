import QtQuick
import QtTest
import Vocelle

TestCase {
    id: test
    name: "HUD"
    when: windowShown
    width: 400
    height: 200

    Component {
        id: hudComponent
        HUDView { }
    }
    Component {
        id: meterComponent
        LevelMeter { }
    }
    Component {
        id: progressComponent
        ThinkingProgress { }
    }

    function state(extra) {
        const s = { config: { hudLivePreview: true }, status: "Ready", partial: "", inputLevel: 0,
                    thinkingEstimateSec: 3, isRecording: false, busy: false }
        for (const k in extra)
            s[k] = extra[k]
        return s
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

    function test_choosesOnePillByPriority_data() {
        const learn = { term: "gnocchi", variant: "nokey", confirmed: false }
        return [
            { tag: "fallback over learn", extra: { pasteFallbackText: "x", learnPrompt: learn, isRecording: true }, kind: "pasteFallback" },
            { tag: "learn over recording", extra: { learnPrompt: learn, isRecording: true, busy: true }, kind: "learn" },
            { tag: "recording over busy", extra: { isRecording: true, busy: true }, kind: "recording" },
            { tag: "busy", extra: { busy: true }, kind: "thinking" },
            { tag: "idle", extra: {}, kind: "status" },
        ]
    }
    function test_choosesOnePillByPriority(data) {
        const hud = createTemporaryObject(hudComponent, test, { model: state(data.extra) })
        compare(hud.kind, data.kind)
        verify(named(hud, data.kind + "Pill"), data.kind + "Pill is shown")
        verify(hud.pill.width > 0 && hud.pillRadius > 0)
    }

    function test_previewLine() {
        const hud = createTemporaryObject(hudComponent, test, { model: state({ isRecording: true, partial: "  \n" }) })
        const line = named(hud, "previewLine")
        compare(line.text, "Listening…")
        compare(line.color, ThemeManager.palette.ink3)
        hud.model = state({ isRecording: true, partial: " words arrive " })
        compare(named(hud, "previewLine").text, "words arrive")
        compare(named(hud, "previewLine").color, ThemeManager.palette.ink2)
        // A muted microphone is said in place of what was heard.
        hud.model = state({ isRecording: true, partial: "words arrive", inputMuted: true })
        compare(named(hud, "previewLine").text, "Mic is muted — unmute it to be heard")
        compare(named(hud, "previewLine").color, ThemeManager.palette.live)
        hud.model = state({ isRecording: true, config: { hudLivePreview: false } })
        verify(!named(hud, "previewLine").visible, "no second line without the live preview")
        compare(hud.height, 60 * ThemeManager.comfort.textScale)
    }

    function test_learnRowTexts() {
        const hud = createTemporaryObject(hudComponent, test,
            { model: state({ learnPrompt: { term: "gnocchi", variant: "nokey", confirmed: false } }) })
        compare(named(hud, "learnTitle").text, "Learn “gnocchi”?")
        compare(named(hud, "learnSubtitle").text, "you fixed “nokey”")
        verify(named(hud, "learnButton"))
        hud.model = state({ learnPrompt: { term: "gnocchi", variant: "nokey", confirmed: true } })
        compare(named(hud, "learnTitle").text, "Learned “gnocchi”")
        compare(named(hud, "learnSubtitle").text, "heard “nokey”")
        verify(named(hud, "undoButton"))
    }

    // A screen reader reads what each pill says and its buttons; none of
    // them claims it can take the keyboard focus, since the pill never does.
    function test_pillsAreReadAsTheyStand_data() {
        const learn = { term: "gnocchi", variant: "nokey", confirmed: false }
        return [
            { tag: "status", extra: { status: "Style: Email" }, texts: ["statusLine"], buttons: [] },
            { tag: "recording", extra: { isRecording: true }, texts: [], buttons: ["doneButton", "cancelButton"] },
            { tag: "thinking", extra: { busy: true }, texts: ["thinkingLabel"], buttons: ["cancelButton"] },
            { tag: "paste fallback", extra: { pasteFallbackText: "Send it" }, texts: ["fallbackTitle", "fallbackText"],
              buttons: ["copyButton"] },
            { tag: "learn", extra: { learnPrompt: learn }, texts: ["learnTitle", "learnSubtitle"], buttons: ["learnButton"] },
            { tag: "learned", extra: { learnPrompt: { term: "gnocchi", variant: "nokey", confirmed: true } },
              texts: ["learnTitle", "learnSubtitle"], buttons: ["undoButton"] },
        ]
    }
    function test_pillsAreReadAsTheyStand(data) {
        const hud = createTemporaryObject(hudComponent, test, { model: state(data.extra) })
        for (const name of data.texts) {
            const t = named(hud, name)
            verify(t && t.text.length > 0, name)
            compare(t.Accessible.role, Accessible.StaticText, name)
            compare(t.Accessible.name, t.text, name)
        }
        for (const name of data.buttons) {
            const b = named(hud, name)
            verify(b, name)
            verify(b.Accessible.name.length > 0, name)
            verify(!b.Accessible.focusable, name + " claims it can take the focus")
        }
    }

    // Over another window's text the pill stays readable: a translucent
    // pill (a compositor runs) still fills its body opaque, so nothing under
    // it shows through.
    Component {
        id: overDarkText
        Rectangle {
            width: 400
            height: 200
            color: "black"
            property alias hud: hudOver
            HUDView {
                id: hudOver
                translucent: true
                model: test.state({ isRecording: true })
            }
        }
    }
    function test_translucentPillHidesWhatIsUnderIt() {
        // In the window's own content: the test case itself is not on show.
        const stage = createTemporaryObject(overDarkText, test.Window.window.contentItem)
        waitForRendering(stage)
        const pill = stage.hud.pill
        const image = grabImage(stage)
        const bg = ThemeManager.palette.bg
        compare(image.pixel(1, 1).r, 0, "the ground under the pill is not dark")
        // Inside the body, clear of the rim and the content.
        const c = image.pixel(pill.x + pill.width / 2, pill.y + 4)
        fuzzyCompare(c.r, bg.r, 0.01)
        fuzzyCompare(c.g, bg.g, 0.01)
        fuzzyCompare(c.b, bg.b, 0.01)
    }

    // Copy gives way to "Copied ✓" once the clipboard holds the text; a
    // copy it refused leaves the button for another try.
    function test_copyHidesTheButtonOnceTheClipboardHoldsTheText_data() {
        return [{ tag: "held", holds: true }, { tag: "refused", holds: false }]
    }
    function test_copyHidesTheButtonOnceTheClipboardHoldsTheText(data) {
        let copies = 0
        const model = state({ pasteFallbackText: "Send it" })
        model.copyPasteFallback = () => { ++copies; return data.holds }
        const hud = createTemporaryObject(hudComponent, test, { model: model })
        const copy = named(hud, "copyButton")
        verify(copy)
        copy.clicked()
        compare(copies, 1)
        // (The pill is not on screen here: the title tells what the row shows.)
        compare(named(hud, "fallbackTitle").text, data.holds ? "Copied ✓" : "Couldn’t insert")
    }

    // Done ends a recording dictation (or an Ask) and nothing else; Cancel
    // cancels it.
    function test_doneAndCancelWhileRecording_data() {
        return [
            { tag: "dictation", session: DictationModel.SessionKind.dictation, busy: false, ends: 1, asks: 0, reason: "pill" },
            { tag: "ask", session: DictationModel.SessionKind.ask, busy: false, ends: 0, asks: 1, reason: "" },
            { tag: "busy", session: DictationModel.SessionKind.dictation, busy: true, ends: 0, asks: 0, reason: "" },
        ]
    }
    function test_doneAndCancelWhileRecording(data) {
        verify(data.session !== undefined, "the session kinds are known by name")
        let ends = 0, asks = 0, cancels = 0, reason = ""
        const model = state({ isRecording: true, busy: data.busy, session: data.session, stopReason: "" })
        // The reason as the session object holds it when asked to end.
        model.endAndProcess = function() { ++ends; reason = this.stopReason }
        model.endAndProcessAsk = () => ++asks
        model.cancel = () => ++cancels
        const hud = createTemporaryObject(hudComponent, test, { model: model })
        named(hud, "doneButton").clicked()
        compare(ends, data.ends)
        compare(asks, data.asks)
        compare(reason, data.reason)
        named(hud, "cancelButton").clicked()
        compare(cancels, 1)
    }

    // A session kept by another process (the pill's own process) ends the
    // recording there, whatever its kind.
    function test_doneOnASessionOfAnotherProcess() {
        let finishes = 0, ends = 0
        const model = state({ isRecording: true, session: DictationModel.SessionKind.dictation, stopReason: "" })
        model.finishFromPill = () => ++finishes
        model.endAndProcess = () => ++ends
        const hud = createTemporaryObject(hudComponent, test, { model: model })
        named(hud, "doneButton").clicked()
        compare(finishes, 1)
        compare(ends, 0)
    }

    function test_levelMeter() {
        const meter = createTemporaryObject(meterComponent, test, { level: 0.1, reduceMotion: true })
        const still = [7.8, 11.96, 6.76, 13.52, 8.32, 12.48, 7.02]
        for (let i = 0; i < 7; ++i)
            fuzzyCompare(meter.barHeight(i, 0), still[i], 0.001)
        meter.level = 0
        meter.reduceMotion = false
        for (let t = 0; t < 2; t += 0.13) {
            for (let i = 0; i < 7; ++i)
                compare(meter.barHeight(i, t), 4)
        }
        meter.level = 1
        let low = 100, high = 0
        for (let t = 0; t < 10; t += 0.001) {
            const h = meter.barHeight(3, t)
            low = Math.min(low, h)
            high = Math.max(high, h)
        }
        fuzzyCompare(low, 9.1, 0.01)
        fuzzyCompare(high, 26, 0.01)
    }

    function test_thinkingProgress() {
        const bar = createTemporaryObject(progressComponent, test, { estimate: 2, reduceMotion: false, width: 152 })
        fuzzyCompare(bar.fraction(1) * 152, 69.92, 0.001)
        fuzzyCompare(bar.fraction(2) * 152, 139.84, 0.001)
        fuzzyCompare(bar.fraction(60) * 152, 139.84, 0.001)
        bar.estimate = 0.2
        fuzzyCompare(bar.fraction(0.4), 0.46, 0.0001)
        bar.reduceMotion = true
        fuzzyCompare(bar.fraction(5) * 152, 76, 0.001)
        bar.reduceMotion = false
        bar.start = Date.now()
        bar.now = bar.start
        compare(bar.fillWidth, 4)
    }
}
