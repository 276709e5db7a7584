import QtQuick
import QtTest
import Vocelle

// The settings pages in the main window: each loads without a warning, and
// the controls show and store the settings.
TestCase {
    id: test
    name: "SettingsPages"
    when: windowShown

    property var window: null

    ScreenReaderReach { id: reach }

    // Another window of the app, to take the activation.
    Window {
        id: elsewhere
        width: 120
        height: 80
    }

    function init() {
        const component = Qt.createComponent("qrc:/qt/qml/Vocelle/Main.qml")
        compare(component.status, Component.Ready, component.errorString())
        window = component.createObject(null, { showOnboard: false })
        verify(window)
        tryVerify(() => window.visible)
        window.requestActivate()
        tryVerify(() => window.active)
    }
    function cleanup() {
        window.destroy()
        window = null
    }

    function findAll(item, pred, out) {
        if (pred(item))
            out.push(item)
        const kids = item.children || []
        for (let i = 0; i < kids.length; ++i)
            findAll(kids[i], pred, out)
        return out
    }
    function named(name) {
        return findAll(window.contentItem, i => i.objectName === name, [])[0]
    }
    function page() {
        return named("detail").item
    }
    // Also finds objects that are not items (models, timers).
    function objectNamed(object, name) {
        if (object.objectName === name)
            return object
        const kids = object.data || []
        for (let i = 0; i < kids.length; ++i) {
            const hit = objectNamed(kids[i], name)
            if (hit)
                return hit
        }
        return null
    }

    function test_everyPageLoads_data() {
        return [
            { tag: "general", tab: Tab.general, sections: ["shortcuts", "microphone", "transcription", "startup"] },
            { tag: "dictating", tab: Tab.dictating, sections: ["whileTalking", "whenYouStop", "translate"] },
            { tag: "appearance", tab: Tab.appearance, sections: ["theme", "typeface", "readingComfort"] },
            { tag: "privacy", tab: Tab.privacy, sections: ["history", "trainingLog", "learning"] },
            { tag: "about", tab: Tab.about, sections: ["updates", "help"] },
        ]
    }
    function test_everyPageLoads(data) {
        window.tab = data.tab
        compare(page().objectName, data.tag)
        for (const s of data.sections)
            verify(named(s) && named(s).visible, s)
    }

    // A page that looks again at something now and then stops while its
    // window is minimized or hidden, and resumes when it is back.
    function test_pagesPollOnlyWhileTheirWindowIsOnScreen_data() {
        return [
            { tag: "general", tab: Tab.general, poll: "generalModel", flag: "refreshing" },
            { tag: "cleanup", tab: Tab.cleanup, poll: "availabilityPoll", flag: "running" },
        ]
    }
    function test_pagesPollOnlyWhileTheirWindowIsOnScreen(data) {
        window.tab = data.tab
        const poll = objectNamed(page(), data.poll)
        verify(poll, data.poll)
        verify(poll[data.flag], "the page does not poll while shown")
        window.showMinimized()
        tryVerify(() => !poll[data.flag], 1000, "the page polls while its window is minimized")
        window.showNormal()
        tryVerify(() => poll[data.flag], 1000, "the page does not poll again once shown")
        window.hide()
        tryVerify(() => !poll[data.flag], 1000, "the page polls while its window is hidden")
    }

    readonly property var everyPage: [
        { tag: "general", tab: Tab.general },
        { tag: "cleanup", tab: Tab.cleanup },
        { tag: "dictating", tab: Tab.dictating },
        { tag: "appearance", tab: Tab.appearance },
        { tag: "privacy", tab: Tab.privacy },
        { tag: "about", tab: Tab.about },
    ]

    // Everything a page shows, a screen reader reads: each text is in the
    // accessible tree or said by its control or group.
    function test_everyTextIsInTheAccessibleTree_data() { return everyPage }
    function test_everyTextIsInTheAccessibleTree(data) {
        window.tab = data.tab
        wait(50)
        compare(reach.unread(named("detail")), [])
    }

    // One look on every page: the app's round switches and its own buttons
    // and pickers, not the toolkit's square switches and grey buttons.
    function test_everyPageDrawsTheAppsControls_data() { return everyPage }
    function test_everyPageDrawsTheAppsControls(data) {
        window.tab = data.tab
        wait(50)
        const p = page()
        const shown = findAll(p, i => i.visible && i.background !== undefined && i.contentItem !== undefined, [])
        const switches = shown.filter(i => i.checkable === true && i.indicator !== undefined && i.indicator !== null)
        const buttons = shown.filter(i => i.highlighted !== undefined && i.flat !== undefined && !i.highlighted)
        const boxes = shown.filter(i => i.popup !== undefined && i.currentIndex !== undefined)
        for (const s of switches)
            compare(s.indicator.radius, s.indicator.height / 2, (s.Accessible.name || s.text) + ": a square switch")
        for (const b of buttons.concat(boxes))
            compare(String(b.background.color), String(ThemeManager.palette.cardHi), (b.Accessible.name || b.text) + ": a grey button")
    }

    // A shortcut field says what its shortcut does, then the keys.
    function test_shortcutFieldsAreNamedByWhatTheyDo() {
        window.tab = Tab.general
        const names = {
            dictateField: "Dictate shortcut: ",
            askField: "Ask AI shortcut: ",
            translateField: "Translate shortcut: ",
            pasteLastField: "Paste last dictation shortcut: ",
            styleField: "Switch cleanup style shortcut: ",
        }
        for (const field in names)
            compare(named(field).Accessible.name, names[field] + named(field).text)
        compare(named("pasteLastField").Accessible.name, "Paste last dictation shortcut: Not set")
        mouseClick(named("dictateField"))
        compare(named("dictateField").Accessible.name, "Dictate shortcut: Press shortcut…")
        verify(named("dictateField").press(0, Qt.Key_Escape, 0))
    }

    // A switch's caption is read with it.
    function test_switchesCarryTheirCaption() {
        window.tab = Tab.privacy
        const control = findAll(named("historySwitch"), i => i.objectName === "control", [])[0]
        compare(control.Accessible.name, "Keep a history of my dictations")
        compare(control.Accessible.description, "So you can copy or edit them again. Stats are built from it.")
    }

    // The Text size slider changes the setting from the keyboard and from a
    // screen reader's Increase as a drag does, and wears a ring while the
    // keyboard is on it.
    function test_textSizeSliderByKeyboardAndScreenReader() {
        ThemeManager.setComfortValues(1, 0, 0, false)
        window.tab = Tab.appearance
        const slider = findAll(page(), i => i.objectName === "comfortSlider" && i.Accessible.name === "Text size", [])[0]
        verify(slider)
        slider.forceActiveFocus(Qt.TabFocusReason)
        verify(findAll(slider, i => i.objectName === "focusRing", [])[0].visible, "no ring on the focused slider")
        keyClick(Qt.Key_Right)
        fuzzyCompare(ThemeManager.comfort.textScale, 1.05, 1e-6)
        keyClick(Qt.Key_End)
        fuzzyCompare(ThemeManager.comfort.textScale, 1.5, 1e-6)
        keyClick(Qt.Key_Home)
        fuzzyCompare(ThemeManager.comfort.textScale, 0.9, 1e-6)
        // Up and Down step; Page Up and Page Down go a quarter of the range.
        for (const [key, scale] of [[Qt.Key_Up, 0.95], [Qt.Key_PageUp, 1.1], [Qt.Key_Down, 1.05],
                                    [Qt.Key_PageDown, 0.9], [Qt.Key_PageDown, 0.9]]) {
            keyClick(key)
            fuzzyCompare(ThemeManager.comfort.textScale, scale, 1e-6)
        }
        slider.increase() // what Increase does over the accessibility bus
        fuzzyCompare(ThemeManager.comfort.textScale, 0.95, 1e-6)
        compare(slider.Accessible.description, "95%")
        ThemeManager.setComfortValues(1, 0, 0, false)
        fuzzyCompare(slider.value, 1, 1e-6)

        // The labels show whole at the largest text and widest spacing.
        ThemeManager.setComfortValues(1.5, 1.5, 0, false)
        waitForRendering(page())
        const labels = findAll(page(), i => i.objectName === "sliderLabel", [])
        compare(labels.length, 3)
        for (const label of labels)
            compare(label.lineCount, 1, label.text + " does not fit its column")
        ThemeManager.setComfortValues(1, 0, 0, false)
    }

    // The reading-comfort sliders keep a length that works, with their label
    // and value clear of them, at every text size and spacing, also in a
    // window half a small screen wide.
    function test_comfortSlidersKeepAWorkingLength_data() {
        return [
            { tag: "standard", comfort: [1, 0, 0], width: 880 },
            { tag: "standard, narrow", comfort: [1, 0, 0], width: 640 },
            { tag: "largest, widest spacing", comfort: [1.5, 1.5, 8], width: 880 },
            { tag: "largest, widest spacing, narrow", comfort: [1.5, 1.5, 8], width: 640 },
        ]
    }
    function test_comfortSlidersKeepAWorkingLength(data) {
        ThemeManager.setComfortValues(data.comfort[0], data.comfort[1], data.comfort[2], false)
        try {
            window.width = data.width
            window.tab = Tab.appearance
            waitForRendering(page())
            const sliders = findAll(page(), i => i.objectName === "comfortSlider", [])
            compare(sliders.length, 3)
            const box = item => {
                const at = item.mapToItem(null, 0, 0)
                return { left: at.x, top: at.y, right: at.x + item.width, bottom: at.y + item.height }
            }
            const apart = (a, b) => a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top
            for (const slider of sliders) {
                verify(slider.width >= 160, slider.Accessible.name + " is " + slider.width + " long")
                const row = slider.parent
                const parts = [box(row.children[0]), box(slider), box(row.children[2])]
                verify(apart(parts[0], parts[1]) && apart(parts[1], parts[2]) && apart(parts[0], parts[2]),
                       slider.Accessible.name + ": its label, slider and value overlap")
                verify(parts[1].right <= box(row).right + 0.5, slider.Accessible.name + " runs out of its row")
            }
        } finally {
            ThemeManager.setComfortValues(1, 0, 0, false)
        }
    }

    Component {
        id: setupNote
        ShortcutSetupNote { }
    }
    // Sway's lines, at the largest text with the widest spacing, break
    // between their words and stay in their box: never inside the program's
    // path or an option, unless a path too long for a line of its own,
    // which goes on after a "/". Copy takes them as written.
    function test_shortcutLinesBreakBetweenWords_data() {
        return [
            { tag: "installed", path: "/usr/bin/vocelle", whole: true },
            { tag: "a build folder far down", path: "/home/someone/src/projects/vocelle/build-release/app/vocelle",
              whole: false },
        ]
    }
    function test_shortcutLinesBreakBetweenWords(data) {
        ThemeManager.setComfortValues(1.5, 1.5, 8, false)
        try {
            const lines = ["bindsym --no-repeat Mod4+Shift+space exec " + data.path + " --hotkey press",
                           "bindsym --release Mod4+Shift+space exec " + data.path + " --hotkey release"]
            const note = createTemporaryObject(setupNote, window.contentItem, { lines: lines.join("\n") })
            note.width = 330 // the box of a window half a small screen wide
            waitForRendering(window.contentItem)
            const edit = findAll(note, i => i.objectName === "shortcutSetupLines", [])[0]
            compare(edit.Accessible.name, lines.join("\n"))
            const all = edit.getText(0, edit.length)
            const rows = [""]
            let y = edit.positionToRectangle(0).y
            for (let i = 0; i < edit.length; ++i) {
                const box = edit.positionToRectangle(i)
                verify(box.x <= edit.width + 0.5, "\"" + all[i] + "\" is drawn out of the box")
                if (box.y !== y) {
                    // What ends the row above: a space, a line's end, or a
                    // "/" of a path too long for a row of its own.
                    const before = all.slice(0, i).replace(/\u2060/g, "")
                    const last = before[before.length - 1]
                    const inPath = !data.whole && last === "/" && before.slice(before.lastIndexOf(" ") + 1).startsWith("/")
                    verify(last === " " || last === "\u2029" || last === "\n" || inPath,
                           "a row ends inside a word: " + JSON.stringify(rows.concat(all.slice(i))))
                    rows.push("")
                }
                y = box.y
                rows[rows.length - 1] += all[i]
            }
            const shown = rows.map(r => r.replace(/[\u2060\u2029]/g, ""))
            verify(shown.length > lines.length, "no line wraps: the case is not made")
            if (data.whole)
                verify(shown.some(r => r.indexOf(data.path) >= 0), "the path is split: " + JSON.stringify(shown))
        } finally {
            ThemeManager.setComfortValues(1, 0, 0, false)
        }
    }

    // End on the Text size slider makes the page's text larger, which
    // pushes the slider down the page: the page scrolls so the slider, which
    // keeps the keyboard, stays in sight.
    function test_textSizeSliderStaysInSightAsThePageGrows() {
        ThemeManager.setComfortValues(1, 0, 0, false)
        window.tab = Tab.appearance
        const slider = findAll(page(), i => i.objectName === "comfortSlider" && i.Accessible.name === "Text size", [])[0]
        waitForRendering(page())
        // The window ends just below the slider.
        window.height = slider.mapToItem(null, 0, slider.height).y + 16
        waitForRendering(page())
        slider.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_End)
        fuzzyCompare(ThemeManager.comfort.textScale, 1.5, 1e-6)
        tryVerify(() => {
            const box = slider.mapToItem(null, 0, 0)
            return box.y >= 0 && box.y + slider.height <= window.height
        }, 3000, "the slider went out of sight")
        verify(slider.activeFocus)
        ThemeManager.setComfortValues(1, 0, 0, false)
    }

    // Every settings slider is the one control: Up, Down, Page Up, Page
    // Down, Home and End step it as on the Appearance page, a screen
    // reader's Increase moves it, the stored value follows, and the
    // keyboard's focus wears a ring.
    function test_everySliderStepsFromTheKeyboard_data() {
        return [
            { tag: "stop after a pause", tab: Tab.dictating, name: "pauseSlider", key: "silenceStopMs", setup: ["autoStopOnSilence", true],
              start: 3000, steps: [[Qt.Key_Up, 3500], [Qt.Key_PageUp, 6000], [Qt.Key_Down, 5500], [Qt.Key_PageDown, 3000],
                                   [Qt.Key_End, 10000], [Qt.Key_Home, 1000], [Qt.Key_Right, 1500]], increased: 2000 },
            { tag: "skip cleanup under", tab: Tab.cleanup, name: "cutoffSlider", key: "shortDictationMs", setup: null,
              start: 5000, steps: [[Qt.Key_Up, 6000], [Qt.Key_PageUp, 10000], [Qt.Key_Down, 9000], [Qt.Key_PageDown, 5000],
                                   [Qt.Key_End, 20000], [Qt.Key_Home, 3000], [Qt.Key_Right, 4000]], increased: 5000 },
        ]
    }
    function test_everySliderStepsFromTheKeyboard(data) {
        if (data.setup)
            DictationModel.update(data.setup[0], data.setup[1])
        DictationModel.update(data.key, data.start)
        window.tab = data.tab
        tryVerify(() => named(data.name) !== undefined && named(data.name).visible)
        const slider = named(data.name)
        slider.forceActiveFocus(Qt.TabFocusReason)
        verify(findAll(slider, i => i.objectName === "focusRing", [])[0].visible, "no ring on the focused slider")
        for (const [key, stored] of data.steps) {
            keyClick(key)
            compare(DictationModel.config[data.key], stored, "after key " + key)
        }
        slider.increase() // what Increase does over the accessibility bus
        compare(DictationModel.config[data.key], data.increased)
        compare(slider.minimumValue, slider.from)
        compare(slider.maximumValue, slider.to)
        if (data.setup)
            DictationModel.update(data.setup[0], false)
    }

    function test_recorderShowsThePromptAndEscapeCancels() {
        window.tab = Tab.general
        const field = named("dictateField")
        const before = field.text
        mouseClick(field)
        verify(field.capturing)
        compare(field.text, "Press shortcut…")
        verify(!field.press(0, Qt.Key_Shift, Qt.ShiftModifier)) // a modifier alone keeps recording
        verify(field.capturing)
        compare(field.text, "Press shortcut…")
        // A key the settings cannot hold is named, and recording goes on.
        verify(!field.press(0, Qt.Key_Insert, Qt.ControlModifier))
        verify(field.capturing)
        compare(field.text, "That key can't be a shortcut")
        compare(field.Accessible.name, "Dictate shortcut: That key can't be a shortcut")
        verify(field.press(0, Qt.Key_Escape, 0))
        verify(!field.capturing)
        compare(field.text, before)
        mouseClick(field)
        mouseClick(field) // a second click leaves without a capture
        verify(!field.capturing)
        compare(field.text, before)
    }

    function test_recordingEndsWhenTheKeyboardGoesElsewhere() {
        window.tab = Tab.general
        const dictate = named("dictateField")
        const before = dictate.text
        // Another control takes the keyboard.
        mouseClick(dictate)
        verify(dictate.capturing)
        named("askField").forceActiveFocus()
        verify(!dictate.capturing)
        compare(dictate.text, before)
        compare(page().activeRecorder, null)

        // A click on the page where nothing takes the keyboard (its heading).
        mouseClick(dictate)
        verify(dictate.capturing)
        mouseClick(page(), 8, 8)
        verify(!dictate.capturing)
        compare(page().activeRecorder, null)

        // The window goes inactive.
        mouseClick(dictate)
        verify(dictate.capturing)
        elsewhere.show()
        elsewhere.requestActivate()
        tryVerify(() => !window.active)
        verify(!dictate.capturing)
        compare(page().activeRecorder, null)
        elsewhere.close()
    }

    function test_oneFieldRecordsAtATime() {
        window.tab = Tab.general
        const dictate = named("dictateField")
        const ask = named("askField")
        mouseClick(dictate)
        mouseClick(ask)
        verify(ask.capturing)
        verify(!dictate.capturing)
        verify(ask.press(0, Qt.Key_Escape, 0))
        verify(!ask.capturing)
    }

    function test_recorderStoresAnUnsetRow() {
        window.tab = Tab.general
        const field = named("styleField")
        compare(field.text, "Not set")
        mouseClick(field)
        verify(field.press(0, Qt.Key_F6, 0))
        verify(!field.capturing)
        compare(field.text, "F6")
        compare(DictationModel.config.styleHotKeyCode, 97)
        compare(DictationModel.config.styleHotKeyModifiers, 0)
        DictationModel.clearStyleHotKey()
        compare(field.text, "Not set")
    }

    function test_historySwitchShowsItsNote() {
        window.tab = Tab.privacy
        const note = named("historyOffNote")
        verify(!note.visible)
        const row = named("historySwitch")
        const control = findAll(row, i => i.objectName === "control", [])[0]
        mouseClick(control)
        verify(!DictationModel.config.saveHistory)
        verify(note.visible)
        mouseClick(control)
        verify(DictationModel.config.saveHistory)
        verify(!note.visible)
    }

    function test_quietSwitchAsksFirst() {
        DictationModel.update("muteWhileDictating", false)
        window.tab = Tab.dictating
        const row = named("quietSwitch")
        const control = findAll(row, i => i.objectName === "control", [])[0]
        mouseClick(control)
        verify(!control.checked, "the switch shows the stored value")
        verify(!DictationModel.config.muteWhileDictating)
        DictationModel.update("muteWhileDictating", true)
        verify(control.checked)
    }
}
