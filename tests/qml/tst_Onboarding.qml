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
        press("Back")
        compare(sheet.model.step, 5)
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
}
