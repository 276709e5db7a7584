import QtQuick
import QtTest
import Vocelle

// The first-run sheet: every step loads without a warning, Back and the
// closing buttons show where they belong, the chips and the words editor
// reach the flow, and the done step's buttons say how the user finished.
TestCase {
    id: test
    name: "Onboarding"
    when: windowShown

    property var sheet: null

    ScreenReaderReach { id: reach }

    SignalSpy {
        id: completedSpy
        signalName: "completed"
    }

    function init() {
        const component = Qt.createComponent("qrc:/qt/qml/Vocelle/onboarding/OnboardingSheet.qml")
        compare(component.status, Component.Ready, component.errorString())
        sheet = component.createObject(null)
        verify(sheet)
        sheet.visible = true
        sheet.requestActivate()
        tryVerify(() => sheet.active)
        completedSpy.target = sheet
        completedSpy.clear()
    }
    function cleanup() {
        sheet.destroy()
        sheet = null
        ThemeManager.setComfortValues(1, 0, 0, false)
    }

    function findAll(item, pred, out) {
        if (pred(item))
            out.push(item)
        const kids = item.children || []
        for (let i = 0; i < kids.length; ++i)
            findAll(kids[i], pred, out)
        return out
    }
    function shown(pred) {
        return findAll(sheet.contentItem, i => i.visible && pred(i), [])
    }
    function button(text) {
        return shown(i => i.text === text && i.clicked !== undefined)[0]
    }
    // Clicks the shown button with that text, once the layout has settled.
    function press(text) {
        wait(50)
        const b = button(text)
        verify(b, text)
        mouseClick(b)
    }
    function texts() {
        return shown(i => typeof i.text === "string" && i.text.length > 0 && i.clicked === undefined).map(i => i.text)
    }

    function test_walksEveryStep() {
        const headings = ["Welcome to Vocelle", "Make it easy to read", "Your voice never leaves this computer",
                          "Two quick permissions", "What's your field?", "Any words of your own?", "You're all set"]
        for (let i = 0; i < headings.length; ++i) {
            compare(sheet.model.step, i)
            verify(texts().indexOf(headings[i]) >= 0, headings[i])
            compare(button("Back") !== undefined, i > 0, "Back on step " + i)
            if (i === 6)
                break
            press(i === 5 ? "Finish" : "Next")
        }
        verify(button("Calibrate my voice"))
        verify(!button("Next"))
        // The tips on the keys are the ones worded for this desktop.
        for (const tip of [sheet.model.dictateTip, sheet.model.askTip, sheet.model.cancelTip])
            verify(tip !== "" && texts().indexOf(tip) >= 0, tip)
        press("Back")
        compare(sheet.model.step, 5)
    }

    // Both permissions granted (as the session's fakes say): the step does
    // not ask to grant them later.
    function test_permissionsStepWithBothGranted() {
        sheet.model.next(); sheet.model.next(); sheet.model.next()
        compare(sheet.model.step, 3)
        tryVerify(() => sheet.model.micGranted && sheet.model.axGranted)
        verify(texts().indexOf("Two quick permissions") >= 0)
        verify(texts().indexOf("You can finish setup now and grant these whenever you're ready.") < 0)
    }

    function test_fieldChipsAndWordsReachTheFlow() {
        sheet.model.next(); sheet.model.next(); sheet.model.next(); sheet.model.next()
        compare(sheet.model.step, 4)
        verify(texts().every(t => !t.startsWith("This also switches on")))
        press("IT / MSP")
        compare(sheet.model.industry, "msp")
        tryVerify(() => texts().some(t => t.startsWith("This also switches on the IT / MSP word pack")))
        press("Next")
        const editor = shown(i => i.objectName === "wordsEditor")[0]
        verify(editor)
        editor.forceActiveFocus()
        keyClick(Qt.Key_K)
        keyClick(Qt.Key_Comma)
        compare(sheet.model.words, "k,")
        press("Back")
        press("Next")
        compare(shown(i => i.objectName === "wordsEditor")[0].text, "k,")
    }

    function test_doneButtonsSayHowTheUserFinished_data() {
        return [{ tag: "calibrate", button: "Calibrate my voice", calibrate: true },
                { tag: "dictate", button: "Start dictating", calibrate: false }]
    }
    function test_doneButtonsSayHowTheUserFinished(data) {
        for (let i = 0; i < 6; ++i)
            sheet.model.next()
        press(data.button)
        compare(completedSpy.count, 1)
        compare(completedSpy.signalArguments[0][0], data.calibrate)
    }

    // Each step opens with the keyboard on its field, or else on its default
    // button, also after Finish on the words step and Back to the welcome.
    function test_everyStepOpensOnItsFieldOrDefaultButton() {
        const expected = ["nextButton", "nextButton", "nextButton", "nextButton", "nextButton", "wordsEditor", "startButton"]
        for (let i = 0; i < expected.length; ++i) {
            tryVerify(() => sheet.activeFocusItem && sheet.activeFocusItem.objectName === expected[i], 1000,
                      "step " + i + " opens on " + (sheet.activeFocusItem ? sheet.activeFocusItem.objectName : "nothing"))
            if (i < 6) {
                // From the keyboard: Tab round to the step's default button,
                // pressed with Space or with Return.
                const next = shown(b => b.objectName === "nextButton")[0]
                next.forceActiveFocus(Qt.TabFocusReason)
                keyClick(i % 2 ? Qt.Key_Return : Qt.Key_Space)
            }
        }
        verify(sheet.activeFocusItem.visualFocus, "the keyboard's focus shows no ring")
        press("Back")
        press("Back")
        tryVerify(() => sheet.activeFocusItem && sheet.activeFocusItem.objectName === "nextButton")
    }

    // The comfort toggles are check boxes to a screen reader, checked while
    // on, and they show the stored look after a press.
    function test_comfortTogglesAreCheckBoxes() {
        sheet.model.next()
        wait(50)
        const larger = button("Larger text")
        const roomier = button("Roomier spacing")
        for (const t of [larger, roomier]) {
            compare(t.Accessible.role, Accessible.CheckBox, t.text)
            verify(t.Accessible.checkable, t.text)
            verify(!t.Accessible.checked, t.text)
        }
        press("Larger text")
        tryVerify(() => sheet.model.largerText)
        verify(larger.checked)
        verify(larger.Accessible.checked)
        verify(!roomier.Accessible.checked)
        press("Larger text")
        tryVerify(() => !sheet.model.largerText)
        verify(!larger.checked)
        verify(!larger.Accessible.checked)
    }

    // The typeface cards and the field chips are radio buttons to a screen
    // reader, the chosen one checked.
    function test_faceAndFieldChoicesAreRadioButtons() {
        sheet.model.next()
        wait(50)
        const lexend = button("Lexend")
        const grotesk = button("Space Grotesk")
        for (const choice of [lexend, grotesk]) {
            compare(choice.Accessible.role, Accessible.RadioButton, choice.text)
            verify(choice.Accessible.checkable, choice.text)
        }
        press("Lexend")
        tryVerify(() => ThemeManager.font === "lexend")
        verify(lexend.Accessible.checked)
        verify(!grotesk.Accessible.checked)
        press("Space Grotesk")
        tryVerify(() => ThemeManager.font === "spaceGrotesk")
        verify(grotesk.Accessible.checked)
        verify(!lexend.Accessible.checked)

        sheet.model.next()
        sheet.model.next()
        sheet.model.next()
        wait(50)
        const msp = button("IT / MSP")
        const general = button("General")
        compare(msp.Accessible.role, Accessible.RadioButton)
        verify(general.Accessible.checked)
        verify(!msp.Accessible.checked)
        press("IT / MSP")
        tryVerify(() => sheet.model.industry === "msp")
        verify(msp.Accessible.checked)
        verify(!general.Accessible.checked)
    }

    // Every step's texts are read out: the welcome's body, the privacy
    // statements, the word-pack note and the rest.
    function test_everyTextIsInTheAccessibleTree() {
        sheet.model.skipAccessibility()
        for (let i = 0; i < 7; ++i) {
            if (i === 4)
                sheet.model.industry = "msp" // the word-pack note shows
            wait(50)
            compare(reach.unread(sheet.contentItem), [], "step " + i)
            sheet.model.next()
        }
    }
}
