import QtQuick
import QtQuick.Controls
import Vocelle

// The keyboard of a focusable list row, placed inside the row, which
// forwards its keys here (`Keys.forwardTo: [rowKeys]`): Return runs the
// row's main action, Delete its removing one, and the menu key (or
// Shift+F10) opens a menu of all of them at `menuAnchor`. A removed row
// hands the keyboard to the row after it, or the one before.
Item {
    id: root
    objectName: "rowKeys"
    // The row; it takes the keyboard itself (activeFocusOnTab) and rows of
    // one list share its objectName.
    required property Item row
    // In the menu's order: { text, run, remove (optional) }.
    property var actions: []
    // The one Return runs.
    property int primary: 0
    property Item menuAnchor: row
    // What holds every row of the list; it outlives them.
    property Item list: null
    // The menu, once made.
    readonly property var menu: menuLoader.item

    width: 0
    height: 0

    function run(action) {
        if (!action.remove || !list) {
            action.run()
            return
        }
        // The row taking this one's place, else the one before. Removing the
        // row takes this item with it: what comes after uses locals only.
        const name = row.objectName
        const rowsIn = item => {
            const out = []
            const walk = i => {
                for (let k = 0; k < i.children.length; ++k) {
                    const child = i.children[k]
                    if (child.objectName === name) {
                        if (child.visible)
                            out.push(child)
                    } else if (child.visible) {
                        walk(child)
                    }
                }
            }
            walk(item)
            return out
        }
        const holder = list
        const gone = row
        const at = rowsIn(holder).indexOf(gone)
        action.run()
        const left = rowsIn(holder).filter(r => r !== gone)
        if (at >= 0 && left.length > 0)
            left[Math.min(at, left.length - 1)].forceActiveFocus(Qt.TabFocusReason)
    }

    // Keys the row's buttons let through are theirs, not the row's.
    Keys.enabled: row.activeFocus
    Keys.onReturnPressed: event => {
        if (event.modifiers !== Qt.NoModifier || primary >= actions.length) {
            event.accepted = false
            return
        }
        run(actions[primary])
    }
    Keys.onEnterPressed: event => {
        if (primary < actions.length)
            run(actions[primary])
    }
    Keys.onDeletePressed: event => {
        const remove = actions.find(a => a.remove)
        if (remove)
            run(remove)
        else
            event.accepted = false
    }
    Keys.onPressed: event => {
        if (event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier))) {
            menuLoader.active = true
            const at = menuAnchor.mapToItem(row, 0, menuAnchor.height)
            menuLoader.item.popup(row, at.x, at.y)
            event.accepted = true
        }
    }

    // Made the first time the row's menu is asked for.
    Loader {
        id: menuLoader
        active: false
        sourceComponent: Menu {
            id: menu
            // What was chosen runs once the menu is gone: it may take the
            // row, and the menu with it.
            property var chosen: null
            onClosed: {
                root.row.forceActiveFocus(Qt.TabFocusReason)
                if (chosen) {
                    const action = chosen
                    chosen = null
                    Qt.callLater(() => root.run(action))
                }
            }
            Instantiator {
                model: root.actions
                delegate: MenuItem {
                    required property var modelData
                    text: modelData.text
                    onTriggered: menu.chosen = modelData
                }
                onObjectAdded: (index, object) => menu.insertItem(index, object)
                onObjectRemoved: (index, object) => menu.removeItem(object)
            }
        }
    }
}
