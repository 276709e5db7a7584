import QtQuick
import QtQuick.Window
import QtTest
import Vocelle

// The History, Dictionary and Snippets screens in the main window, driven
// through their controls on an empty data folder.
TestCase {
    id: test
    name: "ListScreens"
    when: windowShown
    width: 900
    height: 600

    property var window: null

    function open(tab, height, width) {
        const component = Qt.createComponent("qrc:/qt/qml/Vocelle/Main.qml")
        compare(component.status, Component.Ready, component.errorString())
        const properties = { showOnboard: false, tab: tab }
        if (height)
            properties.height = height
        if (width)
            properties.width = width
        window = component.createObject(null, properties)
        verify(window)
        tryVerify(() => window.visible)
        return screen()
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
    function screen() {
        return named("detail")[0].item
    }

    function test_historyEmpty() {
        // Other tests of this run may have dictated: start from no history.
        open(Tab.history).historyModel.clearHistory(false)
        tryVerify(() => named("emptyState").length === 1)
        verify(named("emptyState")[0].visible)
        verify(!named("clearAll")[0].visible, "Clear all shows without dictations")
    }

    function test_snippetsAddSearchDelete() {
        const s = open(Tab.snippets)
        const empty = named("emptyState")[0]
        verify(empty.visible)
        const add = named("addSnippet")[0]
        const cue = named("newTrigger")[0]
        const expansion = named("newExpansion")[0]
        verify(!add.enabled)
        cue.text = "\n"
        expansion.text = "kept"
        verify(!add.enabled, "a cue of line breaks alone enables Add")
        for (let i = 1; i <= 5; ++i) {
            cue.text = "cue " + i
            expansion.text = "text " + i
            verify(add.enabled)
            mouseClick(add)
            compare(cue.text, "")
            compare(expansion.text, "")
            compare(named("snippetSearch")[0].visible, i >= 5)
        }
        verify(!empty.visible)
        compare(named("countLabel")[0].text, "5 snippets")
        named("snippetSearch")[0].text = "  CUE 3 "
        tryCompare(named("editButton").filter(b => b.visible), "length", 1)
        named("snippetSearch")[0].text = "nope"
        tryVerify(() => named("noMatches")[0].visible)
        compare(named("noMatches")[0].text, "No matches for “nope”.")
        compare(named("countLabel")[0].text, "5 snippets")
        // Deleting below five takes the search bar away, and its filter too.
        named("snippetSearch")[0].text = "cue 5"
        tryCompare(named("deleteButton").filter(b => b.visible), "length", 1)
        mouseClick(named("deleteButton").filter(b => b.visible)[0])
        verify(!named("snippetSearch")[0].visible)
        compare(named("snippetSearch")[0].text, "")
        compare(named("editButton").filter(b => b.visible).length, 4)
        for (let i = 0; i < 3; ++i)
            mouseClick(named("deleteButton").filter(b => b.visible)[0])
        compare(named("countLabel")[0].text, "1 snippet")
        mouseClick(named("deleteButton").filter(b => b.visible)[0])
        tryVerify(() => empty.visible)
    }

    // What is typed in an add card waits there while another screen shows,
    // until it is added or emptied.
    function test_typedWordsWaitForTheUsersReturn() {
        open(Tab.snippets)
        named("newTrigger")[0].text = "my calendar"
        named("newExpansion")[0].text = "cal.example/anna"
        window.tab = Tab.dictionary
        named("spelling")[0].text = "Kubernetes"
        named("soundsLike")[0].text = "cooper netties"
        window.tab = Tab.home
        window.tab = Tab.snippets
        compare(named("newTrigger")[0].text, "my calendar")
        compare(named("newExpansion")[0].text, "cal.example/anna")
        verify(named("addSnippet")[0].enabled)
        mouseClick(named("addSnippet")[0])
        window.tab = Tab.dictionary
        compare(named("spelling")[0].text, "Kubernetes")
        compare(named("soundsLike")[0].text, "cooper netties")
        verify(named("addWord")[0].enabled)
        named("spelling")[0].text = ""
        named("soundsLike")[0].text = ""
        window.tab = Tab.snippets
        compare(named("newTrigger")[0].text, "", "an added snippet stays in the card")
        compare(named("newExpansion")[0].text, "")
        window.tab = Tab.dictionary
        compare(named("spelling")[0].text, "", "an emptied field fills again")
        compare(named("soundsLike")[0].text, "")
        // Leave no snippet for the other tests.
        window.tab = Tab.snippets
        tryVerify(() => named("deleteButton").filter(b => b.visible).length === 1)
        mouseClick(named("deleteButton").filter(b => b.visible)[0])
        tryVerify(() => named("emptyState")[0].visible)
    }

    function test_dictionaryTypedWord() {
        open(Tab.dictionary, 900) // tall enough to click a word's buttons
        verify(named("emptyState")[0].visible)
        verify(!named("exportButton")[0].enabled, "Export works on an empty dictionary")
        verify(!named("wordSearch")[0].visible)
        const spelling = named("spelling")[0]
        const soundsLike = named("soundsLike")[0]
        verify(!named("addWord")[0].enabled)
        soundsLike.text = "cooper netties"
        spelling.text = "Kubernetes"
        verify(named("addWord")[0].enabled)
        spelling.accepted() // Return in the field
        tryVerify(() => !named("emptyState")[0].visible)
        compare(named("addHint")[0].text, "Added “Kubernetes” ✓")
        compare(spelling.text, "")
        verify(named("exportButton")[0].enabled)
        // The word rows are made over the frames after the screen opens.
        tryVerify(() => named("editButton").filter(b => b.visible).length === 1)
        const edit = named("editButton").filter(b => b.visible)
        compare(edit[0].Accessible.name, "Edit “Kubernetes”")
        mouseClick(named("deleteButton").filter(b => b.visible)[0])
        tryVerify(() => named("emptyState")[0].visible)

        // At most one pack shows its words.
        const show = named("showWords")
        verify(show.length >= 2)
        mouseClick(show[0])
        compare(show[0].text, "Hide words")
        mouseClick(show[1])
        compare(show[0].text, "Show words")
        compare(show[1].text, "Hide words")
        wait(600) // not a double click
        mouseClick(show[1])
        compare(show[1].text, "Show words")
    }

    function test_historyMenu() {
        const s = open(Tab.history)
        const m = s.ensureActionsMenu()
        compare(m.count, 3)
        // Shown and read out as written: no "&" taken for a mnemonic mark.
        verify(!/(^|[^&])&([^&]|$)/.test(m.itemAt(0).text), m.itemAt(0).text)
        compare(m.itemAt(0).text.replace("&&", "&"), "Edit & teach…")
        compare(m.itemAt(0).Accessible.name, "Edit & teach…")
        compare(m.itemAt(1).text, "Copy raw transcript")
        compare(m.itemAt(2).text, "Re-run cleanup with")
        // The session's model can re-clean; the submenu follows a re-clean running.
        verify(m.itemAt(2).enabled)
        verify(m.itemAt(2).subMenu.count > 0, "no styles offered")
    }

    function dictate(times) {
        for (let i = 0; i < times; ++i) {
            const before = DictationModel.history.length
            DictationModel.beginRecording()
            DictationModel.endAndProcess()
            tryVerify(() => DictationModel.history.length === before + 1)
            tryVerify(() => !DictationModel.busy)
        }
    }
    function rowOf(list, y) {
        return list.itemAt(40, list.contentY + y)
    }

    // A dictation, an edit or a re-clean arriving while the list is scrolled
    // leaves the rows where they were; the row menu stays on its entry, also
    // while the pointer goes to its submenu; hovering a row keeps its height.
    function test_historyKeepsItsPlaceAndTheMenuItsEntry() {
        const s = open(Tab.history, 600, 1400)
        s.historyModel.clearHistory(false)
        dictate(24)
        const list = named("historyList")[0]
        tryCompare(list, "count", 24)
        list.positionViewAtIndex(12, ListView.Beginning)
        waitForRendering(list)
        const top = rowOf(list, 40)
        verify(top)
        const topId = top.entryId

        dictate(1)
        tryCompare(list, "count", 25)
        waitForRendering(list)
        const nowTop = rowOf(list, 40)
        verify(nowTop && nowTop.entryId === topId, "the list moved")

        // A row's height does not change under the pointer.
        const row = rowOf(list, 200)
        const rowId = row.entryId
        const height = row.height
        mouseMove(row, row.width / 2, row.height / 2)
        tryVerify(() => row.hovering)
        compare(row.height, height)

        // The menu, and a dictation while it is open.
        const more = findAll(row, i => i.objectName === "moreButton", [])[0]
        verify(more)
        mouseClick(more)
        const m = s.actionsMenu
        tryVerify(() => m.opened)
        dictate(1)
        tryCompare(list, "count", 26)
        verify(m.opened, "a dictation closed the menu")
        verify(findAll(row, i => i.objectName === "moreButton", []).length === 1, "the row's buttons went")

        // The pointer on its way to the submenu leaves the row.
        const reclean = m.itemAt(2)
        reclean.hoverEnabled = true // off where the platform has no hover effects
        mouseMove(reclean, reclean.width / 2, reclean.height / 2)
        wait(400)
        verify(m.opened, "leaving the row closed the menu")
        const sub = reclean.subMenu
        tryVerify(() => sub.opened)
        // It cascades to the right, where its arrow points: on the pointer
        // resting on it, and when chosen (the keyboard's way).
        const right = () => sub.contentItem.mapToItem(null, 0, 0).x > m.contentItem.mapToItem(null, m.width / 2, 0).x
        verify(right(), "the submenu opened to the left")
        sub.close()
        tryVerify(() => !sub.visible)
        mouseClick(reclean)
        tryVerify(() => sub.opened)
        verify(right(), "the submenu opened to the left when chosen")
        sub.close()
        tryVerify(() => !sub.visible)

        // The menu's actions go to the row's entry.
        mouseClick(m.itemAt(0))
        tryVerify(() => s.editing !== null)
        compare(s.editing.id, rowId)
        s.editing = null
    }

    // Deleting a word far down a long dictionary leaves the words above it
    // where they stand on screen.
    function test_dictionaryKeepsItsPlace() {
        open(Tab.dictionary, 700)
        const spelling = named("spelling")[0]
        for (let i = 0; i < 40; ++i) {
            spelling.text = "Place" + (i < 10 ? "0" : "") + i
            spelling.accepted()
        }
        const flick = named("dictionaryScroll")[0].contentItem
        const button = (kind, term) => named(kind).filter(b => b.accessibleName.indexOf("“" + term + "”") >= 0)[0]
        // Every row made and laid out before the list is scrolled.
        tryVerify(() => named("deleteButton").filter(b => b.accessibleName.indexOf("“Place") >= 0).length === 40)
        waitForRendering(flick)
        const above = button("editButton", "Place29")
        tryVerify(() => {
            flick.contentY = above.mapToItem(flick.contentItem, 0, 0).y - 300
            waitForRendering(flick)
            return Math.abs(above.mapToItem(flick, 0, 0).y - 300) < 1
        }, 3000, "the list does not settle")
        const y = above.mapToItem(null, 0, 0).y
        mouseClick(button("deleteButton", "Place30"))
        tryVerify(() => button("deleteButton", "Place30") === undefined)
        wait(200) // rows made over the next frames
        verify(button("editButton", "Place29") === above, "the rows were made anew")
        compare(above.mapToItem(null, 0, 0).y, y, "the list jumped")
        verify(button("deleteButton", "Place39") !== undefined)
        for (let i = 0; i < 40; ++i) {
            if (i !== 30)
                button("deleteButton", "Place" + (i < 10 ? "0" : "") + i).clicked()
        }
        tryVerify(() => named("emptyState")[0].visible)
    }

    // The keyboard tests show a screen in the test's own window, where
    // keyClick() sends its keys, on the window's root: the test case itself
    // is not on show, and Tab passes over what is not.
    Component {
        id: historyScreen
        HistoryScreen { }
    }
    Component {
        id: snippetsScreen
        SnippetsScreen { }
    }
    Component {
        id: dictionaryScreen
        DictionaryScreen { }
    }
    function show(component) {
        const s = createTemporaryObject(component, test.Window.window.contentItem,
                                        { width: test.width, height: test.height })
        verify(s)
        waitForRendering(s)
        return s
    }
    function within(item, name) {
        return findAll(item, i => i.objectName === name, [])
    }
    function focused() {
        return test.Window.window.activeFocusItem
    }
    function tab(times, backwards) {
        for (let i = 0; i < (times || 1); ++i)
            keyClick(Qt.Key_Tab, backwards ? Qt.ShiftModifier : Qt.NoModifier)
    }

    // A History row's buttons grow with the text, as the row's words do,
    // and stay clear of them.
    function test_historyRowButtonsGrowWithTheText_data() {
        return [
            { tag: "standard", comfort: [1, 0, 0], side: 22 },
            { tag: "largest, widest spacing", comfort: [1.5, 1.5, 8], side: 33 },
        ]
    }
    function test_historyRowButtonsGrowWithTheText(data) {
        ThemeManager.setComfortValues(data.comfort[0], data.comfort[1], data.comfort[2], false)
        try {
            const s = show(historyScreen)
            if (DictationModel.history.length === 0)
                dictate(1)
            tryVerify(() => within(s, "copyButton").length > 0)
            for (const name of ["copyButton", "moreButton", "deleteButton"]) {
                const button = within(s, name)[0]
                fuzzyCompare(button.width, data.side, 0.01)
                fuzzyCompare(button.height, data.side, 0.01)
            }
            const text = within(s, "rowText")[0]
            const actions = within(s, "actions")[0]
            const textBox = text.mapToItem(s, 0, 0)
            const actionsBox = actions.mapToItem(s, 0, 0)
            verify(textBox.x + text.width <= actionsBox.x || textBox.y >= actionsBox.y + actions.height,
                   "the row's words run under its buttons")
        } finally {
            ThemeManager.setComfortValues(1, 0, 0, false)
        }
    }

    // The History rows on the keyboard: Tab takes each row and then its
    // buttons, row by row in the list's order even after the list made its
    // rows out of order (scrolled down and back up); Shift+Tab goes back the
    // same way. Return edits, the menu key opens the row's menu and gives
    // the keyboard back to the row, Delete deletes and hands the keyboard to
    // the row that takes its place.
    function test_historyRowsOnTheKeyboard() {
        const s = show(historyScreen)
        s.historyModel.clearHistory(false)
        dictate(24)
        const list = within(s, "historyList")[0]
        tryCompare(list, "count", 24)
        list.positionViewAtEnd()
        waitForRendering(list)
        list.positionViewAtBeginning()
        waitForRendering(list)
        const rowAt = i => list.itemAtIndex(i)
        const button = (row, name) => within(row, name)[0]

        within(s, "clearAll")[0].forceActiveFocus(Qt.TabFocusReason)
        for (let i = 0; i < 12; ++i) {
            tab()
            compare(focused(), rowAt(i), "Tab did not come to row " + i)
            compare(button(rowAt(i), "actions").opacity, 1, "row " + i + " does not show its buttons")
            for (const name of ["copyButton", "moreButton", "deleteButton"]) {
                tab()
                compare(focused(), button(rowAt(i), name), "row " + i + ": " + name)
            }
        }
        tab(3, true)
        compare(focused(), rowAt(11))
        for (let i = 10; i >= 0; --i) {
            tab(1, true)
            compare(focused(), button(rowAt(i), "deleteButton"), "Shift+Tab did not come back to row " + i)
            tab(3, true)
            compare(focused(), rowAt(i))
        }
        tab(1, true)
        compare(focused(), within(s, "clearAll")[0])

        const third = rowAt(3).entryId
        rowAt(3).forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Menu)
        tryVerify(() => s.actionsMenu && s.actionsMenu.opened)
        compare(s.menuEntry, third)
        keyClick(Qt.Key_Escape)
        tryVerify(() => !s.actionsMenu.visible)
        compare(focused(), rowAt(3), "the menu did not give the keyboard back")
        keyClick(Qt.Key_F10, Qt.ShiftModifier)
        tryVerify(() => s.actionsMenu.opened)
        keyClick(Qt.Key_Escape)
        tryVerify(() => !s.actionsMenu.visible)

        // Delete on a button is the button's; on the row it deletes the row.
        const after = rowAt(4).entryId
        button(rowAt(3), "copyButton").forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Delete)
        compare(list.count, 24)
        rowAt(3).forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Delete)
        compare(list.count, 23)
        verify(!s.historyModel.holds(third))
        tryVerify(() => focused() && focused().entryId === after, 1000, "the keyboard went elsewhere")

        keyClick(Qt.Key_Return)
        tryVerify(() => s.editing !== null)
        compare(s.editing.id, after)
        s.editing = null
    }

    // The sounds-like field shows its whole example, at the largest text too
    // (where it takes a line of its own).
    function test_soundsLikeShowsItsWholeExample() {
        for (const scale of [1, 1.5]) {
            ThemeManager.setComfortValues(scale, 0, 0, false)
            const s = show(dictionaryScreen)
            const field = within(s, "soundsLike")[0]
            const metrics = Qt.createQmlObject("import QtQuick; FontMetrics { }", s)
            metrics.font = field.font
            verify(field.width - field.leftPadding - field.rightPadding >= metrics.advanceWidth(field.placeholderText),
                   "the example is cut at text size " + scale)
            s.destroy()
        }
        ThemeManager.setComfortValues(1, 0, 0, false)
    }

    // A row deleted from the keyboard at the list's bottom edge: the row
    // that takes its place and the keyboard, much taller than it (a long
    // dictation, and the day's last row carries the foot of the day's
    // card), comes into view whole.
    Component {
        id: entryEditor
        EditSheetModel { model: DictationModel }
    }
    function test_historyRowTakingADeletedOnesPlaceShowsWhole() {
        const s = show(historyScreen)
        s.historyModel.clearHistory(false)
        dictate(14)
        const list = within(s, "historyList")[0]
        tryCompare(list, "count", 14)
        list.positionViewAtEnd()
        waitForRendering(list)
        const editor = createTemporaryObject(entryEditor, test, { entryId: list.itemAtIndex(13).entryId })
        editor.text = new Array(12).fill("A long dictation that wraps over several lines of the row.").join(" ")
        editor.save()
        list.positionViewAtIndex(12, ListView.End)
        waitForRendering(list)
        const row = list.itemAtIndex(12)
        fuzzyCompare(row.mapToItem(list, 0, row.height).y, list.height, 2, "the row is not at the bottom edge")
        row.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Delete)
        tryCompare(list, "count", 13)
        tryVerify(() => focused() === list.itemAtIndex(12), 1000, "the keyboard went elsewhere")
        waitForRendering(list)
        const next = list.itemAtIndex(12)
        const bottom = next.mapToItem(list, 0, next.height).y
        verify(bottom <= list.height + 0.5, "the row ends " + (bottom - list.height) + " below the list's edge")
    }

    // Dictionary and Snippets rows take the keyboard too: Return edits, the
    // menu key offers the row's actions, Delete deletes and leaves the
    // keyboard on the next row.
    function test_wordAndSnippetRowsOnTheKeyboard() {
        let s = show(snippetsScreen)
        const cue = within(s, "newTrigger")[0]
        const expansion = within(s, "newExpansion")[0]
        for (const word of ["alpha", "beta"]) {
            cue.text = word
            expansion.text = word + " text"
            within(s, "addSnippet")[0].clicked()
        }
        const snippetRows = () => within(s, "snippetRow").filter(r => r.visible)
        tryVerify(() => snippetRows().length === 2)
        snippetRows()[0].forceActiveFocus(Qt.TabFocusReason)
        tab()
        compare(focused().Accessible.name, "Copy to clipboard")
        tab(2)
        compare(focused().Accessible.name, "Delete “alpha”")
        tab()
        compare(focused(), snippetRows()[1])
        keyClick(Qt.Key_Menu)
        const menu = () => within(snippetRows()[1], "rowKeys")[0].menu
        tryVerify(() => menu() && menu().opened)
        compare(menu().count, 3)
        keyClick(Qt.Key_Escape)
        tryVerify(() => !menu().visible)
        compare(focused(), snippetRows()[1])
        snippetRows()[0].forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Delete)
        tryVerify(() => snippetRows().length === 1)
        compare(focused(), snippetRows()[0])
        keyClick(Qt.Key_Return)
        tryCompare(s, "editing", "beta")
        s.editing = null
        s.destroy()

        s = show(dictionaryScreen)
        const spelling = within(s, "spelling")[0]
        for (const word of ["Alpha", "Beta"]) {
            spelling.text = word
            spelling.accepted()
        }
        const termRows = () => within(s, "termRow").filter(r => r.visible && ["Alpha", "Beta"].includes(r.term))
        tryVerify(() => termRows().length === 2)
        termRows()[0].forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Delete)
        tryVerify(() => termRows().length === 1)
        compare(focused(), termRows()[0])
        compare(termRows()[0].term, "Beta")
        keyClick(Qt.Key_Return)
        tryCompare(s, "editing", "Beta")
        s.editing = null
    }

    Component {
        id: clearSheet
        ClearHistorySheet { }
    }

    // The confirmation opens with the keyboard on Cancel, its ring showing,
    // and Tab goes through the buttons as they read, left to right.
    function test_clearHistoryOpensOnCancel() {
        const sheet = createTemporaryObject(clearSheet, test, { visible: true })
        sheet.requestActivate()
        tryVerify(() => sheet.active)
        const button = name => findAll(sheet.contentItem, i => i.objectName === name, [])[0]
        tryVerify(() => button("cancelClear").activeFocus && button("cancelClear").ring, 1000, "no ring on Cancel")
        keyClick(Qt.Key_Tab)
        verify(button("clearBoth").activeFocus)
        keyClick(Qt.Key_Tab)
        verify(button("clearHistory").activeFocus)
        keyClick(Qt.Key_Tab)
        verify(button("cancelClear").activeFocus)
    }

    Component {
        id: bars
        DayBars { width: 300 }
    }

    function test_dayBars() {
        const one = bars.createObject(test, { counts: [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1] })
        compare(one.barHeights.slice(0, 13), Array(13).fill(4))
        compare(one.barHeights[13], 44)
        one.counts = [4, 1, 0]
        compare(one.barHeights, [44, 11, 4])
        one.counts = []
        compare(one.barHeights, [])
        one.destroy()
    }
}
