import QtQuick
import QtQuick.Controls
import QtTest
import Vocelle

TestCase {
    id: test
    name: "CleanupSettings"
    when: windowShown

    property var window: null

    Component {
        id: stylesModel
        CleanupStylesSheetModel { }
    }

    function init() {
        // No saved styles at the start of a test.
        const styles = stylesModel.createObject(test)
        styles.start()
        while (styles.hasSelected) {
            styles.askDelete()
            styles.confirmDeletion()
        }
        styles.destroy()
        const component = Qt.createComponent("qrc:/qt/qml/Vocelle/Main.qml")
        compare(component.status, Component.Ready, component.errorString())
        window = component.createObject(null, { showOnboard: false, tab: Tab.cleanup })
        verify(window)
        tryVerify(() => window.visible)
    }

    function cleanup() {
        window.destroy()
        window = null
    }

    function findAll(item, pred, out) {
        if (!item)
            return out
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
    function page() {
        return named(window.contentItem, "cleanup")
    }

    function menuTexts(menu) {
        const out = []
        for (let i = 0; i < menu.count; ++i) {
            const it = menu.itemAt(i)
            out.push(it instanceof MenuSeparator ? "---" : it.text)
        }
        return out
    }

    function test_pageShowsItsSectionsAndTheStylesMenu() {
        verify(page(), "the Cleanup page is not shown")
        for (const s of ["styleSection", "rulesSection", "quickSection", "formattingSection"])
            verify(named(page(), s), s + " is missing")
        const picker = named(page(), "stylePicker")
        compare(picker.label, "Polished + bullets")
        // The style picker wears the drop-downs' one mark.
        compare(named(picker, "pickerMark").symbol, named(page(), "spellingPicker").indicator.symbol)
        compare(findAll(page(), i => i.text === "\u25BE", []).length, 0)
        mouseClick(picker)
        const menu = picker.menu
        tryVerify(() => menu.opened)
        compare(menuTexts(menu).length, 8)
        verify(menuTexts(menu).indexOf("---") < 0)
        menu.close()
        // A switch stores its key and keeps showing the stored value.
        const tone = named(page(), "contextTone")
        const before = DictationModel.config.contextTone
        mouseClick(tone)
        compare(DictationModel.config.contextTone, !before)
        DictationModel.update("contextTone", before)
        compare(tone.checked, before)
        compare(named(page(), "cutoffHint").text,
                "\u2248 12 words, one short sentence. Conservative: almost everything still gets polished.")
    }

    // At the largest text with the widest spacing, in a window half a small
    // screen wide, the chosen style shows whole and clear of the picker's mark.
    function test_theStyleStaysClearOfItsMarkAtTheWidestSpacing() {
        ThemeManager.setComfortValues(1.5, 1.5, 8, false)
        try {
            window.width = 640
            waitForRendering(window.contentItem)
            const picker = named(page(), "stylePicker")
            const face = named(picker, "pickerText")
            const mark = named(picker, "pickerMark")
            compare(face.text, "Polished + bullets")
            verify(!face.truncated, "the style is cut short in a picker " + picker.width + " wide")
            const end = face.mapToItem(picker, Math.min(face.width, face.implicitWidth), 0).x
            const start = mark.mapToItem(picker, 0, 0).x
            verify(end + 4 <= start, "the style ends at " + end + ", its mark starts at " + start)
        } finally {
            ThemeManager.setComfortValues(1, 0, 0, false)
        }
    }

    function test_newStyleInTheEditorReachesThePicker() {
        mouseClick(named(page(), "manageStyles"))
        let sheet = null
        tryVerify(() => {
            const loaders = findAll(page(), i => i instanceof Loader && i.item && i.item.objectName === "cleanupStylesSheet", [])
            sheet = loaders.length ? loaders[0].item : null
            return sheet && sheet.visible
        })
        compare(sheet.model.styles.count, 0)
        verify(named(sheet.contentItem, "noStyles").visible)
        mouseClick(named(sheet.contentItem, "newStyle"))
        compare(sheet.model.selectedName, "Untitled style")

        // Return in the instructions is a new line, not Save.
        const prompt = named(sheet.contentItem, "promptField")
        prompt.forceActiveFocus()
        tryVerify(() => prompt.activeFocus)
        wait(50)
        keyClick(Qt.Key_A)
        keyClick(Qt.Key_Return)
        keyClick(Qt.Key_B)
        compare(sheet.model.prompt, "a\nb")
        verify(sheet.model.dirty)
        keyClick(Qt.Key_Return, Qt.ControlModifier)
        verify(!sheet.model.dirty, "Ctrl+Return saves from the instructions")
        keyClick(Qt.Key_C)
        compare(sheet.model.prompt, "a\nbc")
        // Return in the name field saves.
        const nameField = named(sheet.contentItem, "nameField")
        nameField.forceActiveFocus()
        tryVerify(() => nameField.activeFocus)
        wait(50)
        keyClick(Qt.Key_X)
        keyClick(Qt.Key_Return)
        compare(sheet.model.selectedName, "Untitled stylex")
        verify(!sheet.model.dirty)
        compare(named(sheet.contentItem, "saveState").text, "Saved")

        sheet.close()
        tryVerify(() => !page().showStyles)
        const picker = named(page(), "stylePicker")
        mouseClick(picker)
        const menu = picker.menu
        tryVerify(() => menu.opened)
        const texts = menuTexts(menu)
        compare(texts.slice(8), ["---", "Untitled stylex"])
        menu.close()

        // Leave the data folder as it was.
        mouseClick(named(page(), "manageStyles"))
        tryVerify(() => {
            const loaders = findAll(page(), i => i instanceof Loader && i.item && i.item.objectName === "cleanupStylesSheet", [])
            sheet = loaders.length ? loaders[0].item : null
            return sheet && sheet.visible
        })
        sheet.model.askDelete()
        sheet.model.confirmDeletion()
        compare(sheet.model.styles.count, 0)
        sheet.close()
    }
}
