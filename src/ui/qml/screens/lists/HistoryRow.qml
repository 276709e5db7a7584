import QtQuick
import QtQuick.Controls
import Vocelle

// One dictation of the History screen, as a slice of its day's card: the day
// label above the first of a day, the card's rounded top on the first and
// its bottom on the last, a divider between.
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

    readonly property bool hovering: hover.hovered
    // A row taken back into the list's pool forgets its copy check.
    ListView.onPooled: copied = false
    height: slice.y + slice.height + (lastOfDay ? 22 : 0)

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
            // The same with the buttons shown or not: hovering a row does not
            // move the list under the pointer.
            height: Math.max(textItem.height, 22)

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
                x: timeText.width + 16
                // Clear of the buttons whether they show or not, so the text
                // keeps its lines when the pointer comes.
                width: parent.width - x - actions.width - 16
                text: row.text
                font: ThemeManager.typography.display(14, Font.Normal)
                lineHeightMode: Text.FixedHeight
                lineHeight: ThemeManager.typography.lineHeight(font) + 2
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
                Accessible.role: Accessible.ListItem
                Accessible.name: row.time + ": " + row.text
            }
            // Made only while shown: a long list keeps its rows light.
            Loader {
                id: actions
                objectName: "actions"
                anchors.right: parent.right
                y: 0
                width: 74
                height: 22
                visible: active
                active: row.hovering || row.copied || row.menuOpen
                sourceComponent: Row {
                    spacing: 4
                    RowIconButton {
                        objectName: "copyButton"
                        symbol: row.copied ? "checkmark" : "doc.on.doc"
                        tint: row.copied ? ThemeManager.palette.green : ThemeManager.palette.ink2
                        help: qsTr("Copy")
                        onClicked: {
                            row.screen.copy(row.index)
                            row.copied = true
                            copiedReset.createObject(row).start()
                        }
                    }
                    AbstractButton {
                        id: more
                        objectName: "moreButton"
                        implicitWidth: 22
                        implicitHeight: 22
                        Accessible.role: Accessible.ButtonMenu
                        Accessible.name: qsTr("More actions")
                        Accessible.onPressAction: clicked()
                        background: null
                        contentItem: Item {
                            Symbol {
                                anchors.centerIn: parent
                                symbol: "ellipsis"
                                color: ThemeManager.palette.ink2
                                size: 13
                            }
                        }
                        onClicked: row.moreActions(row.entryId, more)
                    }
                    RowIconButton {
                        objectName: "deleteButton"
                        symbol: "trash"
                        help: qsTr("Delete")
                        onClicked: row.screen.remove(row.index)
                    }
                }
            }
        }

        Rectangle {
            visible: !row.lastOfDay
            x: 16 + timeText.width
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
