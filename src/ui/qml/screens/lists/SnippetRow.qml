import QtQuick
import QtQuick.Controls
import Vocelle

// One snippet: its cue in quotes over the text it expands to; copy, edit and
// delete on the right. On the keyboard Return edits it, Delete deletes it
// and the menu key (or Shift+F10) offers all three.
Rectangle {
    id: row
    objectName: "snippetRow"
    required property string trigger
    required property string expansion
    // What holds every row of the list (see RowKeys).
    property Item list: null
    signal edit(string trigger, string expansion)
    signal remove(string trigger)

    implicitHeight: Math.max(texts.implicitHeight, buttons.height) + 26
    radius: 11
    color: ThemeManager.palette.card
    border.width: activeFocus ? 2 : 1
    border.color: activeFocus ? ThemeManager.palette.accent : ThemeManager.palette.line
    activeFocusOnTab: true
    Accessible.role: Accessible.ListItem
    Accessible.name: "“" + trigger + "”: " + expansion
    Accessible.onPressAction: row.edit(row.trigger, row.expansion)

    Keys.forwardTo: [rowKeys]
    RowKeys {
        id: rowKeys
        row: row
        list: row.list
        actions: [
            { text: qsTr("Copy to clipboard"), run: () => copy.clicked() },
            { text: qsTr("Edit"), run: () => row.edit(row.trigger, row.expansion) },
            { text: qsTr("Delete"), remove: true, run: () => row.remove(row.trigger) }
        ]
        primary: 1
        menuAnchor: buttons
    }

    Column {
        id: texts
        x: 16
        y: 13
        width: row.width - 32 - buttons.width - 8
        spacing: 4
        ZText {
            width: parent.width
            text: "“" + row.trigger + "”"
            font: ThemeManager.typography.mono(12.5, Font.DemiBold)
            color: ThemeManager.palette.accent
            elide: Text.ElideRight
            maximumLineCount: 1
            Accessible.ignored: true
        }
        ZText {
            width: parent.width
            text: row.expansion
            font: ThemeManager.typography.display(12.5, Font.Normal)
            color: ThemeManager.palette.ink2
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            Accessible.ignored: true
        }
    }
    Row {
        id: buttons
        anchors.right: parent.right
        anchors.rightMargin: 16
        y: 13
        spacing: 6
        CopyButton {
            id: copy
            text: row.expansion
        }
        PlainIconButton {
            objectName: "editButton"
            symbol: "pencil"
            help: qsTr("Edit")
            accessibleName: qsTr("Edit “%1”").arg(row.trigger)
            onClicked: row.edit(row.trigger, row.expansion)
        }
        PlainIconButton {
            objectName: "deleteButton"
            symbol: "xmark"
            help: qsTr("Delete")
            accessibleName: qsTr("Delete “%1”").arg(row.trigger)
            onClicked: row.remove(row.trigger)
        }
    }
}
