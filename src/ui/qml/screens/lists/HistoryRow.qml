import QtQuick
import QtQuick.Controls
import Vocelle

// One dictation of the History screen, as a slice of its day's card: the day
// label above the first of a day, the card's rounded top on the first and
// its bottom on the last, a divider between. The row takes the keyboard:
// Return opens it in "Edit & teach", the menu key (or Shift+F10) its "More
// actions" menu, Delete deletes it; Tab goes on to its buttons.
Item {
    id: row
    required property int index
    required property string entryId
    required property string time
    required property string text
    required property string dayLabel
    required property bool firstOfDay
    required property bool lastOfDay
    property HistoryScreenModel screen
    // The time column's width, worked out once for the whole list.
    property real timeWidth: 62
    property bool copied: false
    // The row's "More actions" menu is open: its buttons stay.
    property bool menuOpen: false
    signal edit(string entryId)
    // The row's "More actions" button was pressed; `anchor` is the button.
    signal moreActions(string entryId, Item anchor)
    // The row asks to be deleted; `byKeyboard` when the keyboard was in it.
    signal removeRequested(int index, bool byKeyboard)
    // Tab or Shift+Tab left the row's last or first stop.
    signal tabbedOut(int index, bool forward)

    readonly property bool hovering: hover.hovered
    // The keyboard is on one of the row's buttons (they say so themselves).
    property bool buttonsFocused: false
    // The keyboard is on the row or one of its buttons. It lets go only once
    // the focus has settled: on its way from the row to a button the focus
    // leaves the row before it reaches the button.
    property bool keyboardInside: false
    function settleKeyboard() { keyboardInside = activeFocus || buttonsFocused }
    onActiveFocusChanged: activeFocus ? settleKeyboard() : Qt.callLater(settleKeyboard)
    onButtonsFocusedChanged: buttonsFocused ? settleKeyboard() : Qt.callLater(settleKeyboard)
    // A row taken back into the list's pool forgets its copy check.
    ListView.onPooled: copied = false
    height: slice.y + slice.height + (lastOfDay ? 22 : 0)

    // The entry as its buttons name it to a screen reader: its time and
    // first words ("9:41, “Send the draft to…”").
    readonly property string spokenEntry: {
        const words = row.text.trim().split(/\s+/)
        const start = words.slice(0, 6).join(" ") + (words.length > 6 ? "…" : "")
        return qsTr("%1, “%2”").arg(row.time).arg(start)
    }

    activeFocusOnTab: true
    Accessible.role: Accessible.ListItem
    Accessible.name: row.time + ": " + row.text
    Accessible.onPressAction: row.edit(row.entryId)

    function openMenu() {
        row.moreActions(row.entryId, more)
    }
    // Keys the row's buttons let through are theirs, not the row's.
    Keys.onReturnPressed: event => {
        if (row.activeFocus && event.modifiers === Qt.NoModifier)
            row.edit(row.entryId)
        else
            event.accepted = false
    }
    Keys.onEnterPressed: event => {
        if (row.activeFocus)
            row.edit(row.entryId)
        else
            event.accepted = false
    }
    Keys.onDeletePressed: event => {
        if (row.activeFocus)
            row.removeRequested(row.index, true)
        else
            event.accepted = false
    }
    Keys.onPressed: event => {
        if (row.activeFocus && (event.key === Qt.Key_Menu
                                || (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier)))) {
            row.openMenu()
            event.accepted = true
        }
    }
    // Shift+Tab on the row, and Tab on its last button, go to the rows
    // around it by their place in the list (the list makes its rows in any
    // order); Tab in between takes the row's buttons in turn.
    function backwards(event) {
        return event.key === Qt.Key_Backtab || (event.modifiers & Qt.ShiftModifier)
    }
    Keys.onBacktabPressed: row.tabbedOut(row.index, false)
    Keys.onTabPressed: event => {
        if (row.backwards(event))
            row.tabbedOut(row.index, false)
        else
            event.accepted = false
    }
    // Takes the keyboard on the row's last stop, its Delete button.
    function focusLastStop() {
        remove.forceActiveFocus(Qt.BacktabFocusReason)
    }

    // Made only on the first row of a day.
    Loader {
        id: dayTitle
        x: 30
        y: 0
        active: row.firstOfDay
        visible: active
        sourceComponent: CapsLabel {
            objectName: "dayLabel"
            text: row.dayLabel
        }
    }

    Item {
        id: slice
        x: 30
        // Whole pixels, so no seam shows between the slices of a card.
        y: row.firstOfDay ? Math.ceil(dayTitle.height) + 8 : 0
        width: row.width - 60
        height: Math.ceil(content.height) + 24
        clip: true

        // The card, stretched past the slice where the day goes on, so only
        // the first and last rows show rounded corners.
        Rectangle {
            y: row.firstOfDay ? 0 : -14
            width: parent.width
            height: parent.height - y + (row.lastOfDay ? 0 : 14)
            radius: 12
            color: ThemeManager.palette.card
            border.width: 1
            border.color: ThemeManager.palette.line
        }
        Rectangle {
            x: 1
            y: row.firstOfDay ? 1 : 0
            width: parent.width - 2
            height: parent.height - y - (row.lastOfDay ? 1 : 0)
            radius: row.firstOfDay || row.lastOfDay ? 11 : 0
            color: ThemeManager.palette.cardHi
            visible: row.hovering
        }
        // The focus ring, inside the card's frame.
        Rectangle {
            x: 1
            y: row.firstOfDay ? 1 : 0
            width: parent.width - 2
            height: parent.height - y - (row.lastOfDay ? 1 : 0)
            radius: row.firstOfDay || row.lastOfDay ? 11 : 0
            color: "transparent"
            border.width: 2
            border.color: ThemeManager.palette.accent
            visible: row.activeFocus
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: row.edit(row.entryId)
        }
        HoverHandler { id: hover }

        Item {
            id: content
            x: 16
            y: 12
            width: parent.width - 32
            // In a narrow list the time and the buttons take a line of their
            // own above the text, which keeps the width for its words.
            readonly property bool stacked: width - row.timeWidth - actions.width - 32 < 180 * ThemeManager.comfort.textScale
            // The same with the buttons shown or not: hovering a row does not
            // move the list under the pointer.
            height: stacked ? actions.height + 6 + textItem.height : Math.max(textItem.height, actions.height)

            ZText {
                id: timeText
                width: row.timeWidth
                y: 1
                text: row.time
                font: ThemeManager.typography.mono(11, Font.Medium)
                color: ThemeManager.palette.ink3
                Accessible.ignored: true
            }
            ZText {
                id: textItem
                objectName: "rowText"
                x: content.stacked ? 0 : timeText.width + 16
                y: content.stacked ? actions.height + 6 : 0
                // Clear of the buttons whether they show or not, so the text
                // keeps its lines when the pointer comes.
                width: content.stacked ? parent.width : parent.width - x - actions.width - 16
                text: row.text
                font: ThemeManager.typography.display(14, Font.Normal)
                lineHeightMode: Text.FixedHeight
                lineHeight: ThemeManager.typography.lineHeight(font) + 2
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
                // The row reads it out.
                Accessible.ignored: true
            }
            // Drawn only while the pointer or the keyboard is on the row (or
            // a copy or the menu keeps it); always there, so Tab and
            // Shift+Tab find the buttons. While not drawn it is out of the
            // accessible tree too.
            Row {
                id: actions
                objectName: "actions"
                readonly property bool shown: row.hovering || row.copied || row.menuOpen || row.keyboardInside
                readonly property bool focusInside: copy.activeFocus || more.activeFocus || remove.activeFocus
                onFocusInsideChanged: row.buttonsFocused = focusInside
                anchors.right: parent.right
                y: 0
                // The buttons grow with the text.
                readonly property real side: Math.max(22, ThemeManager.typography.scaled(22))
                width: 3 * side + 2 * spacing
                height: side
                opacity: shown ? 1 : 0
                spacing: 4
                RowIconButton {
                    id: copy
                    objectName: "copyButton"
                    // Back to the row it belongs to, wherever the list made it.
                    Keys.onBacktabPressed: row.forceActiveFocus(Qt.BacktabFocusReason)
                    Keys.onTabPressed: event => {
                        if (row.backwards(event))
                            row.forceActiveFocus(Qt.BacktabFocusReason)
                        else
                            event.accepted = false
                    }
                    symbol: row.copied ? "checkmark" : "doc.on.doc"
                    tint: row.copied ? ThemeManager.palette.green : ThemeManager.palette.ink2
                    help: qsTr("Copy")
                    accessibleName: qsTr("Copy the dictation of %1").arg(row.spokenEntry)
                    onClicked: {
                        if (!row.screen.copy(row.index))
                            return
                        row.copied = true
                        copiedReset.createObject(row).start()
                    }
                }
                AbstractButton {
                    id: more
                    objectName: "moreButton"
                    implicitWidth: actions.side
                    implicitHeight: actions.side
                    focusPolicy: Qt.TabFocus
                    Accessible.role: Accessible.ButtonMenu
                    Accessible.name: qsTr("More actions for the dictation of %1").arg(row.spokenEntry)
                    Accessible.onPressAction: clicked()
                    background: Rectangle {
                        radius: 6
                        color: "transparent"
                        border.width: more.visualFocus ? 1 : 0
                        border.color: ThemeManager.palette.accent
                    }
                    contentItem: Item {
                        Symbol {
                            anchors.centerIn: parent
                            symbol: "ellipsis"
                            color: ThemeManager.palette.ink2
                            size: ThemeManager.typography.scaled(13)
                        }
                    }
                    onClicked: row.moreActions(row.entryId, more)
                }
                RowIconButton {
                    id: remove
                    objectName: "deleteButton"
                    symbol: "trash"
                    help: qsTr("Delete")
                    accessibleName: qsTr("Delete the dictation of %1").arg(row.spokenEntry)
                    Keys.onTabPressed: event => {
                        if (row.backwards(event))
                            event.accepted = false
                        else
                            row.tabbedOut(row.index, true)
                    }
                    onClicked: row.removeRequested(row.index, row.keyboardInside)
                }
            }
        }

        Rectangle {
            visible: !row.lastOfDay
            x: 16 + (content.stacked ? 0 : timeText.width)
            anchors.bottom: parent.bottom
            width: parent.width - x
            height: 1
            color: ThemeManager.palette.line
        }
    }

    Component {
        id: copiedReset
        // Each copy schedules its own reset; none is cancelled.
        Timer {
            interval: 1200
            onTriggered: {
                row.copied = false
                destroy()
            }
        }
    }
}
