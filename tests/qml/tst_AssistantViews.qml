import QtQuick
import QtQuick.Window
import QtTest
import Vocelle

// The Ask AI and Brainstorm views on sessions of their own (no model is set
// up here, so the chat reads as unavailable and Polish stays off).
TestCase {
    id: test
    name: "AssistantViews"
    when: windowShown
    width: 560
    height: 640

    // Views are shown in a window of their own, so they are visible.
    Window {
        id: stage
        width: 640
        height: 700
        visible: true
    }

    Component {
        id: chatView
        ChatView {
            width: 520
            height: 640
            chat: ChatSession { }
        }
    }
    Component {
        id: brainstormView
        BrainstormView {
            width: 620
            height: 560
            session: BrainstormSession { }
        }
    }
    Component {
        id: dots
        ThinkingBubble { }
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
    function texts(root) {
        return findAll(root, i => i.visible && typeof i.text === "string" && i.wrapMode !== undefined, [])
            .map(i => i.text)
    }
    function bubbleNames(root) {
        return findAll(root, i => i.Accessible && i.Accessible.role === Accessible.StaticText
                                  && i.hasOwnProperty("isUser"), [])
            .map(i => i.Accessible.name)
    }

    function test_unavailableChatExplainsAndDisablesTheComposer() {
        const view = createTemporaryObject(chatView, stage.contentItem)
        view.chat.startEmpty()
        verify(!view.chat.available)
        verify(texts(view).indexOf("The on-device model isn't available") >= 0, texts(view).join(" | "))
        verify(!named(view, "dictate").enabled)
        verify(!named(view, "message").enabled)
        verify(!named(view, "send").enabled)
        verify(named(view, "newChat").enabled)
    }

    function test_seededChatShowsTheTwoBubblesOnly() {
        const view = createTemporaryObject(chatView, stage.contentItem)
        view.chat.startSeeded("make it *shorter* [now]", "make it *shorter* [now]", "Done.", false)
        tryCompare(named(view, "transcript"), "count", 2)
        tryVerify(() => bubbleNames(view).length === 2)
        compare(bubbleNames(view), ["You: make it *shorter* [now]", "Assistant: Done."])
        verify(texts(view).indexOf("The on-device model isn't available") < 0)
        view.chat.startEmpty()
        tryCompare(named(view, "transcript"), "count", 0)
    }

    // A conversation on screen whose model is gone: the composer is off,
    // and it says why, under the bubbles and in the field.
    function test_conversationWithoutTheModelSaysWhyTheFieldIsOff() {
        const view = createTemporaryObject(chatView, stage.contentItem)
        view.chat.startSeeded("a question", "a question", "An answer.", false)
        tryCompare(named(view, "transcript"), "count", 2)
        verify(!view.chat.available)
        const field = named(view, "message")
        verify(!field.enabled)
        const note = named(view, "unavailableNote")
        verify(note.visible, "nothing says why the field is off")
        compare(note.text, PlatformWording.chatModelGone)
        compare(field.placeholderText, PlatformWording.chatFieldWithoutModel)
        compare(field.Accessible.description, PlatformWording.chatModelGone)
        view.chat.startEmpty() // the empty state says it instead
        tryCompare(named(view, "transcript"), "count", 0)
        verify(!note.visible)
    }

    // Dragging down a bubble selects its lines rather than moving the list,
    // and the wheel still scrolls.
    function test_bubbleTextCanBeSelected() {
        const view = createTemporaryObject(chatView, stage.contentItem)
        view.chat.startSeeded("a question", "a question", "An answer that is long enough to drag across.\nAnd a second line\nand a third.", false)
        tryVerify(() => findAll(view, i => i.selectByMouse === true && i.readOnly === true, []).length === 2)
        const answer = findAll(view, i => i.selectByMouse === true && i.text.startsWith("An answer"), [])[0]
        mouseDrag(answer, 2, 4, answer.width / 2, answer.height - 8)
        verify(answer.selectedText.length > 10, "selected: '" + answer.selectedText + "'")
    }

    // A conversation longer than the window scrolls by the wheel over the
    // bubbles and by Page Up / Page Down, also once a bubble holds the focus.
    function longChat(parent) {
        const view = createTemporaryObject(chatView, parent, { height: 420 })
        const answer = new Array(50).fill("A line of a long answer.").join("\n")
        view.chat.startSeeded("a question", "a question", answer, false)
        const list = named(view, "transcript")
        tryCompare(list, "count", 2)
        wait(400) // the scroll to the newest bubble
        list.positionViewAtBeginning()
        verify(list.contentHeight > 2 * list.height)
        return view
    }
    function firstBubbleTop(list) {
        return list.itemAtIndex(0).mapToItem(list, 0, 0).y
    }
    function test_longConversationScrollsByWheel() {
        const list = named(longChat(stage.contentItem), "transcript")
        const top = list.contentY
        mouseWheel(list, list.width / 2, list.height / 2, 0, -120)
        verify(list.contentY > top + 20, "the wheel did not scroll: " + list.contentY)
        mouseWheel(list, list.width / 2, list.height / 2, 0, -12000)
        const last = list.itemAtIndex(1)
        fuzzyCompare(last.mapToItem(list, 0, last.height).y, list.height - list.bottomMargin, 1,
                     "the wheel scrolls down no further than the end")
        mouseWheel(list, list.width / 2, list.height / 2, 0, 12000)
        compare(firstBubbleTop(list), list.topMargin, "the wheel scrolls back no further than the top")
    }
    // Typed into the test's own window, where the keys go.
    function test_longConversationScrollsByPageKeys() {
        const view = longChat(test)
        const list = named(view, "transcript")
        const top = list.contentY
        const bubble = findAll(view, i => i.selectByMouse === true && i.text.startsWith("A line"), [])[0]
        bubble.forceActiveFocus()
        keyClick(Qt.Key_PageDown)
        const paged = list.contentY
        verify(paged > top + list.height / 2, "Page Down did not scroll: " + paged)
        keyClick(Qt.Key_PageDown)
        verify(list.contentY > paged)
        keyClick(Qt.Key_PageUp)
        keyClick(Qt.Key_PageUp)
        keyClick(Qt.Key_PageUp)
        compare(firstBubbleTop(list), list.topMargin)
    }

    function test_thinkingDotsStayStillWithReducedMotion() {
        const still = createTemporaryObject(dots, stage.contentItem, { reduceMotion: true })
        const moving = createTemporaryObject(dots, stage.contentItem, { reduceMotion: false })
        compare(still.Accessible.name, "Thinking")
        wait(300)
        const stillDots = findAll(still, i => i.width === 6 && i.height === 6, [])
        compare(stillDots.length, 3)
        for (const d of stillDots)
            compare(d.opacity, 0.3)
        const movingDots = findAll(moving, i => i.width === 6 && i.height === 6, [])
        verify(movingDots.some(d => d.opacity > 0.31))
    }

    function test_brainstormStatesAndWordCount() {
        const view = createTemporaryObject(brainstormView, stage.contentItem)
        const s = view.session
        verify(named(view, "placeholder").visible)
        compare(named(view, "wordCount").text, "0 words")
        verify(!named(view, "copyAll").enabled)
        verify(!named(view, "clear").enabled)

        s.text = "one two\nthree  four"
        compare(named(view, "wordCount").text, "4 words")
        verify(!named(view, "placeholder").visible)
        verify(named(view, "copyAll").enabled)
        verify(named(view, "clear").enabled)
        verify(!named(view, "polish").enabled)   // no model here

        s.dictating = true
        verify(named(view, "editor").readOnly)
        verify(!named(view, "clear").enabled)
        compare(named(view, "dictate").text, "Stop")
        s.text = ""
        verify(!named(view, "placeholder").visible)
        s.dictating = false
        verify(named(view, "placeholder").visible)

        // Between the end of a dictation and its final words.
        s.text = "hello"
        s.transcribing = true
        verify(named(view, "editor").readOnly)
        verify(!named(view, "clear").enabled)
        verify(named(view, "copyAll").enabled)
        compare(named(view, "dictate").text, "Dictate")
        s.transcribing = false
        verify(!named(view, "editor").readOnly)
        verify(named(view, "clear").enabled)
    }

    // Typed into the test's own window, where the keys go.
    function test_replacedTextIsOneUndoAway() {
        const view = createTemporaryObject(brainstormView, test)
        const editor = named(view, "editor")
        const s = view.session
        editor.forceActiveFocus()
        keyClick(Qt.Key_H)
        keyClick(Qt.Key_I)
        compare(s.text, "hi")
        // What Polish and Clear do: the session's text changes under the editor.
        s.text = "Hello, polished."
        compare(editor.text, "Hello, polished.")
        keySequence(StandardKey.Undo)
        compare(editor.text, "hi")
        compare(s.text, "hi")
        s.text = ""
        keySequence(StandardKey.Undo)
        compare(s.text, "hi")
    }
}
