import QtQuick
import QtTest
import Vocelle

TestCase {
    id: test
    name: "MainWindow"
    when: windowShown

    property var window: null

    function init() {
        const component = Qt.createComponent("qrc:/qt/qml/Vocelle/Main.qml")
        compare(component.status, Component.Ready, component.errorString())
        window = component.createObject(null, { showOnboard: false })
        verify(window, "the main window was not created")
        tryVerify(() => window.visible)
        waitForRendering(window.contentItem) // laid out as first shown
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

    // A screen's non-visual object (its view model) by object name.
    function findObject(item, name) {
        if (item.objectName === name)
            return item
        const kids = []
        for (let i = 0; i < (item.resources || []).length; ++i)
            kids.push(item.resources[i])
        for (let i = 0; i < (item.children || []).length; ++i)
            kids.push(item.children[i])
        for (const kid of kids) {
            const found = findObject(kid, name)
            if (found)
                return found
        }
        return null
    }
    function shownScreen() {
        return findAll(window.contentItem, i => i.objectName === "detail", [])[0].item
    }

    function rows() {
        return findAll(window.contentItem, i => i.Accessible && i.Accessible.role === Accessible.ListItem
                                               && i.hasOwnProperty("selected"), [])
    }

    function detailName() {
        const d = findAll(window.contentItem, i => i.objectName === "detail", [])[0]
        return d.item ? d.item.objectName : ""
    }

    readonly property var expected: [
        ["Home", "home"], ["History", "history"], ["Stats", "stats"],
        ["Dictionary", "dictionary"], ["Snippets", "snippets"], ["Training", "training"],
        ["General", "general"], ["Cleanup", "cleanup"], ["Dictating", "dictating"],
        ["Appearance", "appearance"], ["Privacy & data", "privacy"], ["About", "about"]
    ]

    function test_startsOnHomeWithTheShortcut() {
        compare(window.objectName, "main")
        compare(window.title, "Vocelle")
        compare(window.tab, Tab.home)
        compare(detailName(), "home")
        const keycap = findAll(window.contentItem, i => i.objectName === "shortcutKeycap", [])[0]
        verify(keycap.text.length > 0, "the shortcut card shows no shortcut")
    }

    function test_everyRowShowsItsScreenAfresh() {
        const all = rows()
        compare(all.length, 12)
        let previous = null
        for (let i = 0; i < expected.length; ++i) {
            const row = all[i]
            compare(row.title, expected[i][0])
            mouseClick(row)
            compare(window.tab, i)
            compare(detailName(), expected[i][1])
            verify(row.selected)
            verify(row.activeFocus, "the clicked row did not keep the keyboard")
            const d = findAll(window.contentItem, x => x.objectName === "detail", [])[0]
            verify(d.item !== previous, "the screen was not created anew")
            previous = d.item
        }
        // Ctrl+click on the chosen row clears the choice: Home shows, no row is highlighted.
        mouseClick(all[11], undefined, undefined, Qt.LeftButton, Qt.ControlModifier)
        compare(window.tab, -1)
        compare(detailName(), "home")
        verify(all.every(r => !r.selected))
    }

    // The screens' titles start at the same place and size, the settings
    // pages' too. (Home and Training open on a card, not a title.)
    function test_titlesLineUpOnEveryScreen() {
        const titled = [Tab.history, Tab.stats, Tab.dictionary, Tab.snippets, Tab.general, Tab.cleanup,
                        Tab.dictating, Tab.appearance, Tab.privacy, Tab.about]
        let first = null
        for (const tab of titled) {
            window.tab = tab
            waitForRendering(window.contentItem)
            const title = findAll(shownScreen(), h => h.visible && h.Accessible
                                  && h.Accessible.role === Accessible.Heading, [])[0]
            verify(title, expected[tab][0] + " shows no title")
            const at = title.mapToItem(shownScreen(), 0, 0)
            if (!first)
                first = { x: at.x, y: at.y, size: title.font.pixelSize > 0 ? title.font.pixelSize : title.font.pointSize }
            fuzzyCompare(at.x, first.x, 0.5, expected[tab][0] + "'s title is out of line")
            fuzzyCompare(at.y, first.y, 0.5, expected[tab][0] + "'s title sits at another height")
            compare(title.font.pixelSize > 0 ? title.font.pixelSize : title.font.pointSize, first.size,
                    expected[tab][0] + "'s title has another size")
        }
    }

    // At the largest text the sidebar still shows all twelve screens in the
    // standard window; in the smallest one the whole column scrolls, and a
    // chosen screen's row comes into full view.
    function test_sidebarKeepsEveryScreenInReachAtLargeText() {
        ThemeManager.setComfortValues(1.5, 0, 0, false)
        try {
            waitForRendering(window.contentItem)
            const list = findAll(window.contentItem, i => i.objectName === "screenList", [])[0]
            const inView = row => {
                const top = row.mapToItem(list, 0, 0).y
                return top >= 0 && top + row.height <= list.height
            }
            for (const row of rows())
                verify(inView(row), row.title + " is not in full view")
            window.height = window.minimumHeight
            for (let t = Tab.about; t >= Tab.home; --t) {
                window.tab = t
                const row = rows()[t]
                tryVerify(() => inView(row), 1000, row.title + " was not brought into view")
            }
        } finally {
            ThemeManager.setComfortValues(1, 0, 0, false)
        }
    }

    function test_pendingTabMovesTheScreenAndIsCleared() {
        DictationModel.pendingTab = Tab.history
        compare(window.tab, Tab.history)
        compare(detailName(), "history")
        verify(DictationModel.pendingTab === undefined || DictationModel.pendingTab === null)
        mouseClick(rows()[0])
        DictationModel.pendingTab = Tab.history
        compare(detailName(), "history", "a second request for the same screen is carried out again")
        for (let t = Tab.home; t <= Tab.about; ++t) {
            DictationModel.pendingTab = t
            compare(detailName(), expected[t][1])
        }
    }

    // The way out without a tray: Quit at the sidebar's foot, a button with
    // its keys; Restart only once a newer Vocelle is installed.
    function test_sidebarFootQuits() {
        const quit = findAll(window.contentItem, i => i.objectName === "quitButton", [])[0]
        verify(quit && quit.visible, "no Quit in the sidebar")
        compare(quit.Accessible.role, Accessible.Button)
        compare(quit.Accessible.name, "Quit Vocelle")
        compare(quit.hint, "Ctrl+Q")
        const restart = findAll(window.contentItem, i => i.objectName === "restartButton", [])[0]
        verify(restart && !restart.visible, "a restart is offered with nothing installed")
        const card = findAll(window.contentItem, i => i.objectName === "shortcutCard", [])[0]
        const list = findAll(window.contentItem, i => i.objectName === "screenList", [])[0]
        verify(quit.mapToItem(list, 0, 0).y + quit.height <= list.height + 0.5, "Quit is cut off at the bottom")
        verify(quit.mapToItem(card, 0, 0).y >= 0, "Quit is not under the shortcut card")
    }

    // Ctrl+W closes the window, as its title bar does.
    function test_ctrlWCloses() {
        window.requestActivate()
        tryVerify(() => window.active, 5000, "the window never took the keyboard")
        keySequence(StandardKey.Close)
        tryVerify(() => !window.visible, 5000, "Ctrl+W left the window open")
    }

    // An address nothing could open is said over the window, with the
    // address itself to copy; Done closes it.
    function test_saysWhatCouldNotOpen() {
        OpenFailures.report("https://example.org/download")
        const loader = findAll(window.contentItem, i => i.objectName === "openFailedLoader", [])[0]
            || findObject(window, "openFailedLoader")
        verify(loader)
        tryVerify(() => loader.item !== null && loader.item.visible)
        const sheet = loader.item
        compare(sheet.title, "The page didn't open")
        compare(sheet.copyText, "https://example.org/download")
        verify(sheet.detail.indexOf("xdg-utils") >= 0, sheet.detail)
        sheet.close()
        tryVerify(() => loader.item === null)
    }

    Component {
        id: styleEditor
        CleanupStylesSheetModel { }
    }
    SignalSpy {
        id: logSpy
        signalName: "logChanged"
    }
    Component {
        id: otherWords
        DictionaryScreenModel { }
    }
    Component {
        id: otherSnippets
        SnippetsScreenModel { }
    }

    // What a screen reads each time it is shown is read again when the window
    // comes back on screen (hidden to the tray and opened, or restored), not
    // while it stays there.
    function test_screensReadAgainWhenTheWindowComesBack() {
        if (DictationModel.showOnboarding)
            DictationModel.finishOnboarding()
        const editor = createTemporaryObject(styleEditor, test)
        const made = []
        const newStyle = () => { editor.newStyle(); made.push(editor.selection) }
        const hideAndShow = () => { window.hide(); wait(20); window.show() }
        const minimiseAndRestore = () => { window.showMinimized(); wait(20); window.showNormal() }
        try {
            window.tab = Tab.home
            const home = findObject(shownScreen(), "homeModel")
            verify(home)
            const homeStyles = home.styleNames.length
            newStyle()
            compare(home.styleNames.length, homeStyles)
            hideAndShow()
            tryVerify(() => home.styleNames.length === homeStyles + 1, 1000, "the home screen's styles")

            window.tab = Tab.history
            const history = findObject(shownScreen(), "historyModel")
            verify(history)
            const historyStyles = history.styleChoices.rowCount()
            newStyle()
            minimiseAndRestore()
            tryVerify(() => history.styleChoices.rowCount() === historyStyles + 1, 1000, "the history's re-run styles")

            window.tab = Tab.stats
            logSpy.target = findObject(shownScreen(), "statsModel")
            verify(logSpy.target)
            logSpy.clear()
            hideAndShow()
            tryCompare(logSpy, "count", 1, 1000, "the statistics' training log")

            // Words and snippets added elsewhere meanwhile (learned from a
            // correction, taught in the first run).
            window.tab = Tab.dictionary
            const words = findObject(shownScreen(), "dictionaryModel")
            verify(words)
            const wordCount = words.wordCount
            const teacher = createTemporaryObject(otherWords, test)
            teacher.newTerm = "Quillatrix"
            teacher.addTerm()
            compare(words.wordCount, wordCount)
            hideAndShow()
            tryCompare(words, "wordCount", wordCount + 1, 1000, "the dictionary's words")
            teacher.remove("Quillatrix")

            window.tab = Tab.snippets
            const snippets = findObject(shownScreen(), "snippetsModel")
            verify(snippets)
            const snippetCount = snippets.total
            const writer = createTemporaryObject(otherSnippets, test)
            verify(writer.add("quill sign", "Quill"))
            minimiseAndRestore()
            tryCompare(snippets, "total", snippetCount + 1, 1000, "the snippets")
            writer.remove("quill sign")
        } finally {
            for (const id of made) {
                editor.selectStyle(id)
                editor.askDelete()
                editor.confirmDeletion()
            }
        }
    }

    // A dictation the keyboard could not type waits on Home. The window
    // goes there only where nothing is lost: not while hidden (it goes when
    // shown again), and not from a screen holding the user's typing.
    function test_offeredDictationKeepsTheUsersPlace() {
        window.tab = Tab.snippets
        const cue = findAll(window.contentItem, i => i.objectName === "newTrigger", [])[0]
        cue.text = "half typed"
        DictationModel.latestOutputOffered()
        compare(detailName(), "snippets", "the typed cue was thrown away")
        compare(cue.text, "half typed")

        cue.text = ""
        window.hide()
        DictationModel.latestOutputOffered()
        compare(detailName(), "snippets", "the hidden window changed screens")
        window.show()
        tryCompare(window, "tab", Tab.home, 1000, "shown again, the window did not go to the dictation")

        // Dictating's explainer sheet, open, is the user's work too.
        window.tab = Tab.dictating
        const quietModel = findObject(shownScreen(), "dictatingModel")
        verify(quietModel)
        quietModel.showQuietExplainer = true
        DictationModel.latestOutputOffered()
        compare(detailName(), "dictating", "the open explainer was thrown away")
        quietModel.showQuietExplainer = false

        window.tab = Tab.stats
        DictationModel.latestOutputOffered()
        compare(detailName(), "home")
    }

    function onboardingSheet() {
        return findAll(window.contentItem, i => i.objectName === "onboardingLoader", [])[0].item
    }

    // Only finishing ends the first-run flow: closed from its title bar, or
    // when the application closes its sheets (before a restart), it comes
    // back with the main window until it is finished.
    function test_firstRunSheetStaysUntilFinished() {
        DictationModel.runSetupAgain()
        verify(window.showOnboard)
        let sheet = onboardingSheet()
        verify(sheet)
        tryVerify(() => sheet.visible)
        // The title bar's close button, where the window manager keeps one:
        // the flow goes for now, unfinished, and comes back with the window.
        sheet.close()
        tryVerify(() => !window.showOnboard)
        verify(DictationModel.showOnboarding, "closing the sheet finished the setup")
        window.hide()
        wait(20)
        window.show()
        tryVerify(() => window.showOnboard, 1000, "the sheet came back with the window")
        tryVerify(() => onboardingSheet() && onboardingSheet().visible)

        AppDelegate.closeSheets()
        verify(!window.showOnboard)
        window.hide()
        wait(20)
        window.show()
        tryVerify(() => window.showOnboard, 1000, "the sheet came back with the window")
        tryVerify(() => onboardingSheet() && onboardingSheet().visible)

        // Put away at the own-words step, the flow comes back there with
        // the words typed.
        sheet = onboardingSheet()
        for (let i = 0; i < 5; ++i)
            sheet.model.next()
        const words = findAll(sheet.contentItem, i => i.objectName === "wordsEditor", [])[0]
        verify(words)
        words.text = "Kubernetes, Quillgrove"
        sheet.close()
        tryVerify(() => !window.showOnboard)
        window.hide()
        wait(20)
        window.show()
        tryVerify(() => onboardingSheet() && onboardingSheet().visible, 1000)
        compare(onboardingSheet().model.step, 5)
        compare(onboardingSheet().model.words, "Kubernetes, Quillgrove")
        compare(findAll(onboardingSheet().contentItem, i => i.objectName === "wordsEditor", [])[0].text,
                "Kubernetes, Quillgrove")

        sheet = onboardingSheet()
        sheet.model.next()
        sheet.model.finish(false)
        verify(!window.showOnboard)
        verify(!DictationModel.showOnboarding)
        window.hide()
        wait(20)
        window.show()
        wait(50)
        verify(!window.showOnboard)
    }

    function test_themeSwitchRecoloursTheWindow() {
        const before = String(window.color)
        ThemeManager.setThemeNamed(ThemeManager.theme === "ebonDark" ? "ebonLight" : "ebonDark")
        verify(String(window.color) !== before)
        compare(window.color, ThemeManager.palette.bg)
        ThemeManager.setThemeNamed("ebonDark")
    }

    function test_sessionAndDelegateAreTheApplicationsObjects() {
        verify(DictationModel, "no DictationModel singleton")
        compare(DictationModel.session, DictationModel.SessionKind.idle)
        verify(AppDelegate, "no AppDelegate singleton")
        compare(typeof AppDelegate.requestQuit, "function")
    }

    // Text already on show follows the typeface and the reading comfort at
    // once: the sidebar, the page and the text a screen draws itself.
    function test_shownTextFollowsTheLook() {
        mouseClick(rows()[Tab.appearance])
        const texts = () => findAll(window.contentItem, i => i.hasOwnProperty("font") && i.hasOwnProperty("text")
                                                             && i.text === "History" && !i.hasOwnProperty("title"), [])
        const label = texts()[0]
        verify(label, "no sidebar label")
        const heading = findAll(window.contentItem, i => i.Accessible && i.Accessible.role === Accessible.Heading
                                                         && i.hasOwnProperty("font"), [])[0]
        verify(heading, "no heading on the page")
        const before = { size: label.font.pointSize, heading: heading.font.pointSize,
                         weight: label.font.weight, family: label.font.family, height: label.implicitHeight }
        const font = ThemeManager.font
        try {
            ThemeManager.setComfortValues(1.5, 1, 0, true)
            verify(label.font.pointSize > before.size * 1.4, "the sidebar label kept its size")
            verify(heading.font.pointSize > before.heading * 1.4, "the page heading kept its size")
            verify(label.font.weight > before.weight, "bolder text left the weight")
            compare(label.font.letterSpacing, 1)
            verify(label.implicitHeight > before.height)
            const other = ThemeManager.fonts.find(f => ThemeManager.fontFamily(f) !== before.family)
            ThemeManager.setFontNamed(other)
            compare(label.font.family, ThemeManager.fontFamily(other))
        } finally {
            ThemeManager.setComfortValues(1, 0, 0, false)
            ThemeManager.setFontNamed(font)
        }
        compare(label.font.pointSize, before.size)
        compare(label.font.family, before.family)
    }
}
