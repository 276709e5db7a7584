import QtQuick
import QtQuick.Controls
import QtTest
import Vocelle

// The shared pieces of every screen: key caps, the mark, number tiles, the
// copy button and the settings row blocks.
Item {
    id: stage
    width: 600
    height: 400

    TestCase {
        id: test
        name: "Kit"
        when: windowShown

        Component { id: keycapC; Keycap {} }
        Component { id: waveC; WaveMark {} }
        Component {
            id: waveWindowC
            Window {
                property alias mark: windowMark
                width: 120
                height: 60
                WaveMark {
                    id: windowMark
                    heights: [10, 20, 14]
                    reduceMotion: false
                    active: true
                }
            }
        }
        Component { id: statC; StatCard {} }
        Component { id: copyC; CopyButton {} }
        Component { id: labelC; SettingLabel { width: 300 } }
        Component { id: noteC; SettingNote { width: 300 } }
        Component { id: editC; TextEdit { width: 300; property alias spacing: spacing; LineSpacing { id: spacing } } }

        Component {
            id: returnSheetC
            SheetWindow {
                property int accepts: 0
                property alias button: pressMe
                property alias field: typeHere
                width: 360
                height: 200
                onAccepted: accepts++
                Column {
                    SheetButton {
                        id: pressMe
                        property int presses: 0
                        text: "Cancel"
                        onClicked: presses++
                    }
                    TextInput {
                        id: typeHere
                        width: 200
                        height: 24
                    }
                }
            }
        }

        Component {
            id: dropDownC
            DropDown {
                width: 160
                model: ["System default (Vocelle-Virtual-Microphone, the very long name a sound server gives a device "
                        + "that is plugged in through a dock, a hub and an adaptor)", "Built-in", "USB"]
            }
        }

        function cleanup() {
            ThemeManager.setComfortValues(1, 0, 0, false)
        }

        function findAll(item, pred) {
            let out = pred(item) ? [item] : []
            const kids = item.children || []
            for (let i = 0; i < kids.length; ++i)
                out = out.concat(findAll(kids[i], pred))
            return out
        }
        function find(item, name) {
            if (item.objectName === name)
                return item
            const kids = item.children || []
            for (let i = 0; i < kids.length; ++i) {
                const hit = find(kids[i], name)
                if (hit)
                    return hit
            }
            return null
        }

        // Return and keypad Enter press the focused button, also in a
        // sheet whose default action Return otherwise is.
        function test_returnPressesTheFocusedButton_data() {
            return [{tag: "Return", key: Qt.Key_Return, modifiers: Qt.NoModifier},
                    {tag: "keypad Enter", key: Qt.Key_Enter, modifiers: Qt.KeypadModifier}]
        }
        function test_returnPressesTheFocusedButton(data) {
            const sheet = createTemporaryObject(returnSheetC, test)
            sheet.show()
            sheet.requestActivate()
            tryVerify(() => sheet.active)
            sheet.button.forceActiveFocus(Qt.TabFocusReason)
            tryVerify(() => sheet.button.activeFocus)
            keyClick(data.key, data.modifiers)
            compare(sheet.button.presses, 1)
            compare(sheet.accepts, 0, "the sheet's default action took the key from the focused button")
            sheet.field.forceActiveFocus()
            tryVerify(() => sheet.field.activeFocus)
            keyClick(data.key, data.modifiers)
            compare(sheet.accepts, 1)
            compare(sheet.button.presses, 1)
        }

        // A drop-down near the window's edge: its list stays inside the
        // window, a long choice wraps in the list and shows whole in a tip
        // over the box; a row clicked is chosen; only the plain arrows
        // choose, not a chord such as the window manager's Super+Up.
        function test_dropDownKeepsToTheWindowAndToItsKeys() {
            const box = createTemporaryObject(dropDownC, stage, { x: stage.width - 170, y: 20 })
            box.forceActiveFocus(Qt.TabFocusReason)
            verify(box.contentItem.truncated)
            tryVerify(() => box.ToolTip.visible, 2000, "the cut choice is not shown whole")
            compare(box.ToolTip.text, box.displayText)

            keyClick(Qt.Key_Up, Qt.MetaModifier)
            keyClick(Qt.Key_Down, Qt.MetaModifier)
            keyClick(Qt.Key_End, Qt.ControlModifier)
            compare(box.currentIndex, 0, "a chord changed the choice")
            keyClick(Qt.Key_Down)
            compare(box.currentIndex, 1)
            keyClick(Qt.Key_Up)
            compare(box.currentIndex, 0)

            box.popup.open()
            tryVerify(() => box.popup.opened)
            const list = box.popup.background
            const left = list.mapToItem(null, 0, 0).x
            verify(left >= 0, "the list starts left of the window: " + left)
            verify(left + list.width <= stage.Window.width, "the list runs past the window's edge")
            const rows = () => findAll(box.popup.contentItem, i => i.Accessible && i.Accessible.role === Accessible.ListItem)
            tryVerify(() => rows().length === 3)
            verify(rows()[0].height > rows()[1].height * 1.5, "the long choice does not wrap")
            mouseClick(rows()[2])
            compare(box.currentIndex, 2)
            tryVerify(() => !box.popup.visible)
        }

        function test_keycapShowsTheShortcutAndGrowsWithIt() {
            const short_ = createTemporaryObject(keycapC, stage, { text: "Super+K" })
            const long_ = createTemporaryObject(keycapC, stage, { text: "Ctrl+Alt+Shift+Super+Space" })
            compare(short_.Accessible.name, "Super+K")
            verify(long_.implicitWidth > short_.implicitWidth)
            // Held to a narrow width, the text shrinks instead of spilling out.
            long_.maximumWidth = 150
            compare(long_.width, 150)
            waitForRendering(long_)
            verify(long_.children[1].contentWidth <= 150 - 16 + 0.5, "the shortcut spills out of its cap")
        }

        function test_waveMarkMovesUnlessMotionIsReduced() {
            const mark = createTemporaryObject(waveC, stage, { heights: [10, 20, 14], reduceMotion: false, active: true })
            // A quarter period apart: at t = 0 the first bar sits at its middle
            // swing, the second at its full height.
            fuzzyCompare(mark.barHeight(0, 0), 10 * 0.725, 1e-9)
            fuzzyCompare(mark.barHeight(1, 0), 20, 1e-9)
            tryVerify(() => mark.t > 0, 500, "the mark's clock does not run")
            mark.reduceMotion = true
            compare(mark.barHeight(0, 3.7), 10)
            compare(mark.barHeight(2, 1.2), 14)
            const t = mark.t
            wait(120)
            compare(mark.t, t, "a still mark keeps redrawing")
        }

        // The mark moves only while something happens and its window is on
        // screen: an idle or hidden window is not redrawn 30 times a second.
        function test_waveMarkRestsWhileIdleOrOffScreen() {
            const win = createTemporaryObject(waveWindowC, stage)
            win.show()
            tryVerify(() => win.visibility !== Window.Hidden && win.visibility !== Window.Minimized)
            const mark = win.mark
            tryVerify(() => mark.t > 0, 500, "the mark's clock does not run")

            const still = t => {
                const before = mark.t
                wait(120)
                compare(mark.t, before, t)
            }
            mark.active = false
            still("an idle mark keeps redrawing")
            compare(mark.barHeight(1, 3.7), 20, "an idle mark does not rest at its full heights")

            mark.active = true
            let before = mark.t
            tryVerify(() => mark.t !== before, 500, "the mark does not move again")
            win.hide()
            still("the mark keeps redrawing in a hidden window")
            win.showMinimized()
            tryCompare(win, "visibility", Window.Minimized)
            still("the mark keeps redrawing in a minimized window")
            win.showNormal()
            before = mark.t
            tryVerify(() => mark.t !== before, 500, "the mark does not move again once shown")
        }

        function test_statCardShrinksALongFigureToFit() {
            const card = createTemporaryObject(statC, stage, { width: 120, value: "12,345,678 words", label: "Words" })
            const value = find(card, "value")
            waitForRendering(card)
            verify(value.contentWidth <= value.width + 0.5, "the figure runs out of its tile")
            verify(value.fontInfo.pointSize < value.font.pointSize, "the figure was not shrunk")
            compare(card.Accessible.name, "12,345,678 words, Words")
        }

        function test_copyButtonShowsCopiedForAMoment() {
            const button = createTemporaryObject(copyC, stage, { text: "hello" })
            compare(button.Accessible.name, "Copy to clipboard")
            button.clicked()
            verify(button.copied)
            compare(button.Accessible.name, "Copied")
            tryVerify(() => !button.copied, 2000)
            const empty = createTemporaryObject(copyC, stage, { text: "" })
            verify(!empty.enabled, "nothing to copy, yet the button is enabled")
        }

        function test_settingLabelAndItsExplanation() {
            const label = createTemporaryObject(labelC, stage, { title: "Sound cues", caption: "A soft tick", more: "" })
            verify(find(label, "caption").visible)
            const bare = createTemporaryObject(labelC, stage, { title: "Sound cues" })
            verify(!find(bare, "caption").visible, "an empty caption takes room")

            const explained = createTemporaryObject(labelC, stage, { title: "Sound cues", more: "Longer words." })
            let info = null
            for (let i = 0; i < explained.children[0].children.length; ++i)
                if (explained.children[0].children[i].hasOwnProperty("topic"))
                    info = explained.children[0].children[i]
            verify(info && info.visible)
            compare(info.Accessible.name, "More about Sound cues")
            compare(info.popover.title, "Longer words.", "the popover is not named by its text")
            compare(info.popoverWidth, 320)
            ThemeManager.setComfortValues(1.5, 0, 0, false)
            compare(info.popoverWidth, 480, "the explanation does not widen with the text")
            info.clicked()
            verify(info.shown)
            info.clicked()
            verify(!info.shown)
        }

        function test_infoButtonClickedAgainCloses() {
            const label = createTemporaryObject(labelC, stage, { title: "Sound cues", more: "Longer words." })
            const info = find(label, "infoButton")
            verify(info)
            mouseClick(info)
            tryVerify(() => info.shown)
            mouseClick(info)
            wait(50)
            verify(!info.shown, "a second click opens the explanation again")
            // A click elsewhere closes it too.
            mouseClick(info)
            tryVerify(() => info.shown)
            mouseClick(stage, stage.width - 5, stage.height - 5)
            tryVerify(() => !info.shown)
        }

        // At the largest text the explanation opens below its "?", above it
        // when there is no room below, and scrolls when neither side holds
        // it: always inside the window, never cut off.
        function test_explanationStaysInsideTheWindow_data() {
            const sentence = "Lowers the output volume while you talk, then restores it. "
            return [
                { tag: "below", y: 10, more: sentence.repeat(3), side: "below" },
                { tag: "above", y: 340, more: sentence.repeat(3), side: "above" },
                { tag: "scrolls", y: 160, more: sentence.repeat(14), side: "either" },
            ]
        }
        function test_explanationStaysInsideTheWindow(data) {
            ThemeManager.setComfortValues(1.5, 0, 0, false)
            const label = createTemporaryObject(labelC, stage, { title: "Quiet music", more: data.more, y: data.y })
            const info = find(label, "infoButton")
            mouseClick(info)
            tryVerify(() => info.shown)
            const frame = info.popover.background
            tryVerify(() => frame.height > 0)
            const top = frame.mapToItem(null, 0, 0)
            const button = info.mapToItem(null, 0, 0)
            verify(top.x >= 0 && top.x + frame.width <= stage.width, "sideways out of the window at " + top.x)
            verify(top.y >= 0 && top.y + frame.height <= stage.height,
                   "out of the window: " + top.y + " to " + (top.y + frame.height))
            if (data.side === "below")
                verify(top.y >= button.y + info.height, "not below the button")
            if (data.side === "above")
                verify(top.y + frame.height <= button.y, "not above the button")
            const text = find(info.popover.contentItem, "explanation")
            const view = info.popover.contentItem
            if (data.side === "either")
                verify(view.contentHeight > view.height && view.interactive, "a cut-off explanation does not scroll")
            else
                verify(view.height >= text.implicitHeight - 0.5, "the explanation is cut off")
            info.popover.close()
        }

        function test_settingNoteWarnsInTheWarningColour() {
            const note = createTemporaryObject(noteC, stage, { text: "No microphone", symbol: "exclamationmark.triangle.fill" })
            compare(note.tint, ThemeManager.palette.ink3)
            note.warning = true
            compare(note.tint, ThemeManager.palette.warn)
            compare(note.Accessible.name, "No microphone")
        }
    
        // Extra space under every line of an editor's text, kept when the
        // text is replaced.
        function test_lineSpacingOpensEveryLineOfAnEditor() {
            const edit = createTemporaryObject(editC, stage)
            const lines = "one\ntwo\nthree\nfour\nfive\nsix\nseven\neight\nnine\nten"
            edit.text = lines
            const tight = edit.contentHeight
            edit.spacing.document = edit.textDocument
            edit.spacing.extra = 3
            tryVerify(() => edit.contentHeight >= tight + 27, 1000, "height " + edit.contentHeight + " from " + tight)
            verify(edit.contentHeight <= tight + 31)
            edit.text = lines.toUpperCase()
            tryVerify(() => edit.contentHeight >= tight + 27, 1000, "the new text lost the spacing")
            edit.spacing.extra = 0
            tryCompare(edit, "contentHeight", tight)
        }
}
}
