import QtQuick
import QtTest
import Vocelle

// The typing test sheet opened the way the statistics screen opens it: made
// over a window, shown, and destroyed by its creator once it has closed.
TestCase {
    id: test
    name: "TypingTest"
    when: windowShown

    property var sheet: null
    property bool closed: false

    Window {
        id: owner
        width: 300
        height: 200
    }

    function open(properties) {
        const component = Qt.createComponent("qrc:/qt/qml/Vocelle/sheets/TypingTestSheet.qml")
        compare(component.status, Component.Ready, component.errorString())
        closed = false
        sheet = component.createObject(owner, Object.assign({ transientParent: owner }, properties || {}))
        verify(sheet)
        sheet.closing.connect(() => {
            test.closed = true
            sheet.destroy()
            sheet = null
        })
        sheet.show()
        sheet.requestActivate()
        tryVerify(() => sheet.active)
        return sheet
    }

    function cleanup() {
        if (sheet)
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
    function named(name) {
        return findAll(sheet.contentItem, i => i.objectName === name, [])[0]
    }

    function test_typingThenResult() {
        open()
        const box = named("typingBox")
        const finish = named("finishButton")
        tryVerify(() => box.activeFocus, 2000, "the text box takes the keyboard at once")
        verify(!finish.enabled, "Finish with nothing typed")
        compare(named("wpmReading").value, "0")
        compare(named("accuracyReading").value, "100%")
        compare(named("prompt").text, "Type the line below as fast and accurately as you can.")

        // Keys go through the box into the test.
        const passage = sheet.test.passage
        keyClick(passage[0])
        keyClick("x")
        compare(sheet.test.typed, passage[0] + "x")
        compare(named("accuracyReading").value, "50%")
        verify(finish.enabled)
        verify(named("cancelButton").visible)
        compare(named("cancelButton").height, finish.height)

        // The whole length typed ends the attempt.
        box.text = passage
        verify(sheet.test.finished)
        verify(!box.enabled)
        verify(!box.activeFocus)
        verify(!finish.visible)
        compare(named("prompt").text, "Here's your typing speed — nudge it if you like, then save.")
        compare(named("result").text, "10 WPM")
        // The keyboard lands on the result, ringed, where Up and Down nudge it.
        tryVerify(() => named("result").activeFocus, 2000, "the keyboard is not on the result")
        verify(named("resultRing").visible)
        keyClick(Qt.Key_Up)
        keyClick(Qt.Key_Up)
        keyClick(Qt.Key_Down)
        compare(named("result").text, "11 WPM")
        compare(named("minusButton").Accessible.name, "Decrease typing speed")
        compare(named("plusButton").Accessible.name, "Increase typing speed")
        mouseClick(named("plusButton"))
        mouseClick(named("plusButton"))
        mouseClick(named("minusButton"))
        compare(named("result").text, "12 WPM")
        compare(named("useButton").text, "Use 12 WPM")
        compare(named("tryAgainButton").height, named("useButton").height)

        // Try again: a fresh attempt with the keyboard back in the box.
        mouseClick(named("tryAgainButton"))
        verify(!sheet.test.finished)
        compare(box.text, "")
        compare(named("wpmReading").value, "0")
        tryVerify(() => box.activeFocus)
        verify(named("finishButton").visible)
    }

    function test_finishEarlyAndUse() {
        open()
        named("typingBox").text = "The"
        mouseClick(named("finishButton"))
        verify(sheet.test.finished)
        compare(named("result").text, "10 WPM")
        mouseClick(named("plusButton"))
        mouseClick(named("useButton"))
        verify(closed, "Use closes the sheet")
        compare(DictationModel.config.typingWpm, 11)
    }

    // With the result shown, Ctrl+Return does nothing more, and Return
    // presses "Use" as the sheet's default button; on another of its
    // buttons it presses that one. A Return typed on the heels of the last
    // character is no "Use": the result is seen first.
    function test_returnOnTheResultUsesIt() {
        DictationModel.update("typingWpm", 40)
        open()
        const box = named("typingBox")
        tryVerify(() => box.activeFocus)
        const passage = sheet.test.passage
        box.text = passage.slice(0, -1)
        keyClick(passage[passage.length - 1])
        verify(sheet.test.finished)
        tryVerify(() => named("result").activeFocus)
        keyClick(Qt.Key_Return)
        verify(!closed, "a Return right after the last character pressed Use")
        wait(550) // the half second the result is held for
        keyClick(Qt.Key_Return, Qt.ControlModifier)
        keyClick(Qt.Key_Enter, Qt.ControlModifier)
        verify(!closed, "Ctrl+Return took the result")
        keyClick(Qt.Key_Up)
        named("plusButton").forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Return)
        compare(named("result").text, "12 WPM")
        verify(!closed, "Return on + pressed Use")
        named("result").forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Return)
        verify(closed, "Return on the result did not press Use")
        compare(DictationModel.config.typingWpm, 12)
    }

    function test_cancelStoresNothing() {
        DictationModel.update("typingWpm", 40)
        open()
        named("typingBox").text = sheet.test.passage
        verify(sheet.test.finished)
        keyClick(Qt.Key_Escape)
        verify(closed, "Escape closes the sheet")
        compare(DictationModel.config.typingWpm, 40)

        open()
        named("typingBox").text = "Th"
        mouseClick(named("cancelButton"))
        verify(closed)
        compare(DictationModel.config.typingWpm, 40)
    }

    // At the largest text with the widest letter and line spacing the page
    // scrolls: while the box has the keyboard it is whole in sight, when
    // the sheet opens and again for another attempt.
    function test_theBoxIsInSightWhileItHasTheKeyboard() {
        ThemeManager.setComfortValues(1.5, 1.5, 8, false)
        try {
            open({ screenRoom: 560 })
            const page = named("typingTestPage")
            const box = named("typingBoxFrame")
            const inSight = () => {
                const top = box.mapToItem(page, 0, 0).y
                return top >= 0 && top + box.height <= page.height
            }
            tryVerify(() => named("typingBox").activeFocus)
            verify(page.contentHeight > page.height, "nothing to scroll: the case is not made")
            tryVerify(inSight, 2000, "the focused box is out of sight")
            named("typingBox").text = sheet.test.passage
            verify(sheet.test.finished)
            page.contentY = 0
            mouseClick(named("tryAgainButton"))
            tryVerify(() => named("typingBox").activeFocus)
            tryVerify(inSight, 2000, "the box for another attempt is out of sight")
        } finally {
            ThemeManager.setComfortValues(1, 0, 0, false)
        }
    }

    // At the largest text with the widest letter and line spacing, on a
    // screen shorter than the sheet would like (a laptop's, less a panel),
    // the sheet keeps within the screen: what is above the buttons scrolls,
    // and the buttons stay in the sheet, pressable.
    function test_largestTextOnAShortScreenKeepsTheButtonsInTheSheet() {
        ThemeManager.setComfortValues(1.5, 1.5, 8, false)
        try {
            open({ screenRoom: 560 })
            waitForRendering(sheet.contentItem)
            verify(sheet.height <= 560, "the sheet (" + sheet.height + ") is taller than the screen has room for")
            for (const name of ["cancelButton", "finishButton"]) {
                const button = named(name)
                const bottom = button.mapToItem(sheet.contentItem, 0, button.height).y
                verify(button.visible && bottom <= sheet.height, name + " ends at " + bottom + " of " + sheet.height)
            }
            const page = named("typingTestPage")
            verify(page.contentHeight > page.height, "nothing to scroll: the content was squeezed")
            named("typingBox").text = "The"
            mouseClick(named("finishButton"))
            verify(sheet.test.finished, "Finish could not be pressed")
        } finally {
            ThemeManager.setComfortValues(1, 0, 0, false)
        }
    }
}
