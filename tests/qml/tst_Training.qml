import QtQuick
import QtTest
import Vocelle

// The Training screen in the main window: the interview answered through its
// controls, the collected terms as chips, the review, and saving.
TestCase {
    id: test
    name: "Training"
    when: windowShown

    property var window: null

    function open() {
        const component = Qt.createComponent("qrc:/qt/qml/Vocelle/Main.qml")
        compare(component.status, Component.Ready, component.errorString())
        window = component.createObject(null, { showOnboard: false, tab: Tab.training })
        verify(window)
        tryVerify(() => window.visible)
        return named("detail")[0].item
    }

    function cleanup() {
        if (window)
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
        return findAll(window.contentItem, i => i.objectName === name, [])
    }
    function test_interviewToSummary() {
        const screen = open()
        const vm = screen.model
        verify(named("introCard")[0].visible)
        verify(!named("interview")[0].visible)

        mouseClick(named("startInterview")[0])
        compare(vm.phaseName, "interview")
        verify(named("interview")[0].visible)
        const answer = named("answerField")[0]
        const next = named("nextButton")[0]
        verify(!named("earlierAnswers")[0].visible)

        answer.text = "Dentistry"
        mouseClick(next)
        compare(vm.qIndex, 1)
        compare(answer.text, "", "the next question starts empty")
        verify(named("earlierAnswers")[0].visible)

        answer.text = "Dentrix, Eaglesoft"
        mouseClick(next)
        tryCompare(vm, "qIndex", 2)
        tryCompare(vm.terms, "count", 2)
        compare(vm.learningLine, "Learning 2 terms")

        mouseClick(next)
        mouseClick(next)
        tryCompare(vm, "phaseName", "review")
        verify(named("review")[0].visible)
        compare(vm.reviewLine, "Field: Dentistry. Add or remove any terms, then build your reading practice.")

        const field = named("termField")[0]
        field.text = "Dr. Okafor"
        field.accepted()
        compare(field.text, "")
        compare(vm.terms.count, 3)

        vm.saveWithoutPractice()
        compare(vm.phaseName, "summary")
        verify(named("summaryCard")[0].visible)
        compare(vm.summaryTitle, "All set")
    }

    function test_fieldPickerShowsTheStoredField() {
        const screen = open()
        const picker = named("fieldPicker")[0]
        DictationModel.update("industry", "legal")
        tryCompare(picker, "displayText", "Legal")
        DictationModel.update("industry", "IT services")
        tryCompare(picker, "displayText", "IT services")
        compare(picker.count, 10)
        DictationModel.update("industry", "general")
        tryCompare(picker, "displayText", "General")
        // Wide enough for every field's name, which it draws whole.
        waitForRendering(picker)
        verify(picker.widestText > 40, "the fields measure " + picker.widestText)
        verify(picker.contentItem.width >= picker.widestText, "the box is narrower than its choices")
        verify(!picker.contentItem.truncated, "the chosen field is cut")
        ThemeManager.setComfortValues(1.5, 0, 0, false)
        waitForRendering(picker)
        verify(!picker.contentItem.truncated, "the chosen field is cut at the largest text")
        ThemeManager.setComfortValues(1, 0, 0, false)
    }
}
