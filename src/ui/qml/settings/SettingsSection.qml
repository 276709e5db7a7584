import QtQuick
import Vocelle

// One group of a settings page: its title as a section label above an inset
// group of rows.
Column {
    id: root
    property string title
    default property alias rows: group.content

    width: parent ? parent.width : implicitWidth
    spacing: 8
    Accessible.role: Accessible.Grouping
    Accessible.name: title

    CapsLabel {
        text: root.title
        visible: text.length > 0
        leftPadding: 4
    }
    Card {
        id: group
        width: parent.width
        spacing: 12
    }
}
