import QtQuick
import Vocelle

// One dictionary entry: the spelling (with an AUTO badge when learned), what
// it sounds like, where it came from; edit and delete on the right. On the
// keyboard Return edits it, Delete deletes it and the menu key (or
// Shift+F10) offers both.
Rectangle {
    id: row
    objectName: "termRow"
    required property string term
    required property string variants
    required property string provenance
    required property bool auto
    // What holds every row of the list (see RowKeys).
    property Item list: null
    signal edit(string term, string variants)
    signal remove(string term)

    implicitHeight: Math.max(texts.implicitHeight, buttons.height) + 26
    radius: 11
    color: ThemeManager.palette.card
    border.width: activeFocus ? 2 : 1
    border.color: activeFocus ? ThemeManager.palette.accent : ThemeManager.palette.line
    activeFocusOnTab: true
    Accessible.role: Accessible.ListItem
    Accessible.name: term + (variants.length > 0 ? ", " + qsTr("sounds like: ") + variants : "")
    Accessible.onPressAction: row.edit(row.term, row.variants)

    Keys.forwardTo: [rowKeys]
    RowKeys {
        id: rowKeys
        row: row
        list: row.list
        actions: [
            { text: qsTr("Edit"), run: () => row.edit(row.term, row.variants) },
            { text: qsTr("Delete"), remove: true, run: () => row.remove(row.term) }
        ]
        menuAnchor: buttons
    }

    Column {
        id: texts
        x: 16
        y: 13
        width: row.width - 32 - buttons.width - 8
        spacing: 3
        Row {
            width: parent.width
            spacing: 8
            ZText {
                id: termText
                width: Math.min(implicitWidth, parent.width - (badge.visible ? badge.width + 8 : 0))
                text: row.term
                font: ThemeManager.typography.display(14, Font.DemiBold)
                elide: Text.ElideRight
                maximumLineCount: 1
                Accessible.ignored: true
            }
            Rectangle {
                id: badge
                visible: row.auto
                anchors.verticalCenter: termText.verticalCenter
                width: badgeText.implicitWidth + 12
                height: badgeText.implicitHeight + 4
                radius: 5
                color: ThemeManager.alpha(ThemeManager.palette.plum, ThemeManager.palette.dark ? 0.18 : 0.14)
                ZText {
                    id: badgeText
                    anchors.centerIn: parent
                    text: qsTr("AUTO")
                    font: ThemeManager.typography.tracked(ThemeManager.typography.mono(9, Font.DemiBold), 1)
                    color: ThemeManager.palette.plum
                }
            }
        }
        ZText {
            visible: row.variants.length > 0
            width: parent.width
            text: qsTr("sounds like: ") + row.variants
            font: ThemeManager.typography.display(11.5, Font.Normal)
            color: ThemeManager.palette.ink3
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            Accessible.ignored: true
        }
        ZText {
            visible: row.provenance.length > 0
            width: parent.width
            text: row.provenance
            font: ThemeManager.typography.mono(10, Font.Medium)
            color: ThemeManager.palette.ink3
            wrapMode: Text.Wrap
            Accessible.ignored: true
        }
    }
    Row {
        id: buttons
        anchors.right: parent.right
        anchors.rightMargin: 16
        y: 13
        spacing: 6
        PlainIconButton {
            objectName: "editButton"
            symbol: "pencil"
            help: qsTr("Edit")
            accessibleName: qsTr("Edit “%1”").arg(row.term)
            onClicked: row.edit(row.term, row.variants)
        }
        PlainIconButton {
            objectName: "deleteButton"
            symbol: "xmark"
            help: qsTr("Delete")
            accessibleName: qsTr("Delete “%1”").arg(row.term)
            onClicked: row.remove(row.term)
        }
    }
}
