import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Vocelle

// Every saved dictation, day by day, newest first: copy, copy the raw
// transcript, re-clean with a style, edit & teach, delete, or clear it all.
Rectangle {
    id: root
    objectName: "history"
    color: ThemeManager.palette.bg

    // The "Edit & teach" sheet, created for a row's entry.
    property Component editSheet: Component {
        EditSheet {}
    }
    // The entry whose edit sheet is open, or null.
    property var editing: null
    property bool confirmClear: false
    property var sheetWindow: null
    // The entry whose "More actions" menu is open (or was last): the menu
    // names the entry, not its row, as rows come and go while it is open.
    property string menuEntry: ""
    property bool menuOpen: false
    // What had the keyboard when the menu opened.
    property Item menuReturn: null
    // The rows' actions menu, made the first time a row asks for it.
    readonly property var actionsMenu: menuLoader.item
    function ensureActionsMenu() {
        menuLoader.active = true
        return menuLoader.item
    }
    readonly property alias historyModel: history
    // An open sheet or menu: the window stays here.
    readonly property bool holdsWork: editing !== null || confirmClear || menuOpen

    HistoryScreenModel {
        id: history
        objectName: "historyModel"
        session: DictationModel
    }
    // The style menu and the model's state, each time the screen shows.
    ShownAgain { onShown: history.refresh() }

    function openEditor(entryId) {
        const entry = history.entry(entryId)
        if (entry.id === undefined)
            return
        editing = entry
        if (!editSheet)
            return
        sheetWindow = editSheet.createObject(root, { entryId: editing.id, transientParent: root.Window.window })
        if (!sheetWindow)
            return
        sheetWindow.closing.connect(() => root.editing = null)
        sheetWindow.done.connect(() => root.editing = null)
        sheetWindow.show()
    }

    onEditingChanged: {
        if (editing === null && sheetWindow) {
            sheetWindow.destroy()
            sheetWindow = null
        }
    }

    Connections {
        target: AppDelegate
        function onCloseSheets() {
            root.editing = null
            root.confirmClear = false
        }
    }

    // The rows' time column: 62 points, wider only when the text is larger.
    TextMetrics {
        id: widestTime
        readonly property real columnWidth: Math.max(62, Math.ceil(advanceWidth) + 4)
        font: ThemeManager.typography.mono(11, Font.Medium)
        text: "12:59 PM"
    }

    ListView {
        id: list
        objectName: "historyList"
        anchors.fill: parent
        model: history
        clip: true
        reuseItems: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { }
        Accessible.role: Accessible.List
        Accessible.name: qsTr("History")
        // A screen reader counts the rows it finds in the list: while one
        // listens, every row is made, those out of sight over the frames
        // after the screen shows.
        Binding on cacheBuffer {
            when: ScreenReader.active
            value: 1000000
        }

        header: Item {
            readonly property Item clearAllButton: clearAll
            width: list.width
            height: headerRow.height + 30 + (history.count === 0 ? empty.height : 14)
            Item {
                id: headerRow
                x: 30
                y: 30
                width: parent.width - 60
                height: Math.max(titles.height, clearAll.height)
                Column {
                    id: titles
                    anchors.bottom: parent.bottom
                    spacing: 7
                    CapsLabel { text: qsTr("Your recent dictations") }
                    ZText {
                        text: qsTr("History")
                        font: ThemeManager.typography.display(26, Font.DemiBold)
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                }
                OutlineButton {
                    id: clearAll
                    objectName: "clearAll"
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    visible: history.count > 0
                    symbol: "trash"
                    text: qsTr("Clear all")
                    horizontalPadding: 13
                    verticalPadding: 8
                    onClicked: root.confirmClear = true
                    // On to the first row, wherever the list made it.
                    Keys.onTabPressed: event => {
                        event.accepted = !(event.modifiers & Qt.ShiftModifier) && root.focusRow(0, true)
                    }
                }
            }
            // Made only while there is nothing to list.
            Loader {
                id: empty
                objectName: "emptyState"
                active: history.count === 0
                visible: active
                anchors.top: headerRow.bottom
                anchors.topMargin: 22
                width: parent.width
                sourceComponent: EmptyState {
                    title: qsTr("No dictations yet")
                    symbol: "clock"
                    message: qsTr("Your dictations will appear here.")
                }
            }
        }
        footer: Item { width: list.width; height: 30 }

        delegate: HistoryRow {
            width: list.width
            screen: history
            timeWidth: widestTime.columnWidth
            menuOpen: root.menuOpen && root.menuEntry === entryId
            onEdit: id => root.openEditor(id)
            onRemoveRequested: (index, byKeyboard) => root.removeRow(index, byKeyboard)
            onTabbedOut: (index, forward) => root.tabOut(index, forward)
            onMoreActions: (id, anchor) => {
                root.menuEntry = id
                // The keyboard comes back where it was when the menu closes.
                root.menuReturn = root.Window.activeFocusItem
                // Held by the screen, not the row: the row's buttons come
                // and go with the pointer, and the menu stays open. It
                // leaves room on its right for the styles, so they open the
                // way their arrow points, by pointer and by keyboard alike.
                const menu = root.ensureActionsMenu()
                const at = anchor.mapToItem(root, 0, anchor.height)
                const x = Math.max(0, Math.min(at.x, root.width - menu.width - menu.stylesMenu.width - 8))
                menu.popup(root, x, at.y)
            }
        }
    }

    // The keyboard on row `index`: on the row itself (`forward`) or on its
    // last button. False when there is no such row.
    function focusRow(index, forward) {
        if (index < 0 || index >= list.count)
            return false
        // Rows just deleted or grown (a day's first row carries the day's
        // title) are laid out first, so the row shows whole.
        list.forceLayout()
        list.positionViewAtIndex(index, ListView.Contain)
        const row = list.itemAtIndex(index)
        if (!row)
            return false
        if (forward)
            row.forceActiveFocus(Qt.TabFocusReason)
        else
            row.focusLastStop()
        // Once more when the row has settled (its height follows its text).
        Qt.callLater(() => {
            if (index < list.count && list.itemAtIndex(index) === row)
                list.positionViewAtIndex(index, ListView.Contain)
        })
        return true
    }
    // Tab left row `index` at its end, or Shift+Tab at its start.
    function tabOut(index, forward) {
        if (focusRow(forward ? index + 1 : index - 1, forward))
            return
        if (!forward) {
            list.positionViewAtBeginning()
            list.headerItem.clearAllButton.forceActiveFocus(Qt.BacktabFocusReason)
            return
        }
        // Past the last row: the first control after the list.
        const from = root.Window.activeFocusItem
        let next = from ? from.nextItemInFocusChain(true) : null
        for (let i = 0; next && next !== from && root.inList(next) && i < 1000; ++i)
            next = next.nextItemInFocusChain(true)
        if (next)
            next.forceActiveFocus(Qt.TabFocusReason)
    }
    function inList(item) {
        for (let p = item; p; p = p.parent) {
            if (p === list)
                return true
        }
        return false
    }
    // A row deleted from the keyboard hands the keyboard to the row that
    // takes its place, or the one above it when it was the last.
    function removeRow(index, byKeyboard) {
        history.remove(index)
        if (!byKeyboard)
            return
        if (list.count > 0)
            focusRow(Math.min(index, list.count - 1), true)
        else
            list.forceActiveFocus()
    }

    // The entry of an open menu went (deleted, cleared): so does the menu.
    Connections {
        target: history
        enabled: root.menuOpen
        function onRowsRemoved() { root.closeMenuOfGoneEntry() }
        function onModelReset() { root.closeMenuOfGoneEntry() }
    }
    function closeMenuOfGoneEntry() {
        if (menuOpen && !history.holds(menuEntry))
            actionsMenu.close()
    }

    // One menu for every row, opened at the row's button.
    Loader {
        id: menuLoader
        active: false
        sourceComponent: actionsMenuComponent
    }
    Component {
        id: actionsMenuComponent
    Menu {
        id: menu
        objectName: "actionsMenu"
        title: qsTr("More actions")
        // What a screen reader calls it: the name of the item that draws it
        // (Qt names a dialog's by its title, not a menu's).
        Component.onCompleted: contentItem.parent.Accessible.name = title
        readonly property Menu stylesMenu: recleanMenu
        onOpened: root.menuOpen = true
        onClosed: {
            root.menuOpen = false
            if (root.menuReturn) {
                root.menuReturn.forceActiveFocus()
                root.menuReturn = null
            }
        }
        MenuItem {
            // "&&": a lone "&" would mark the next letter as the mnemonic.
            text: qsTr("Edit & teach…").replace(/&/g, "&&")
            Accessible.name: qsTr("Edit & teach…")
            onTriggered: root.openEditor(root.menuEntry)
        }
        MenuItem {
            text: qsTr("Copy raw transcript")
            onTriggered: history.copyRaw(root.menuEntry)
        }
        Menu {
            id: recleanMenu
            title: qsTr("Re-run cleanup with")
            enabled: history.recleanAvailable && !DictationModel.recleaning
            Instantiator {
                model: history.styleChoices
                delegate: MenuItem {
                    required property string mode
                    required property string name
                    text: name
                    onTriggered: history.reclean(root.menuEntry, mode)
                }
                onObjectAdded: (index, object) => recleanMenu.insertItem(index, object)
                onObjectRemoved: (index, object) => recleanMenu.removeItem(object)
            }
        }
    }
    }

    Loader {
        active: root.confirmClear
        sourceComponent: ClearHistorySheet {
            transientParent: root.Window.window
            visible: true
            onChosen: choice => {
                root.confirmClear = false
                if (choice === "history")
                    history.clearHistory(false)
                else if (choice === "both")
                    history.clearHistory(true)
            }
            onClosing: root.confirmClear = false
        }
    }

    // The screen is made anew each time it shows; giving the model its
    // session reads the style menu and the history afresh.
}
