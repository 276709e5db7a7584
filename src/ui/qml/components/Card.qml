import QtQuick
import Vocelle

// A framed container; its children stack top to bottom, padded 18.
Item {
    id: root
    default property alias content: column.data
    property alias spacing: column.spacing

    implicitWidth: column.implicitWidth + 36
    implicitHeight: column.implicitHeight + 36

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: ThemeManager.palette.card
        border.width: 1
        border.color: ThemeManager.palette.line
    }
    Column {
        id: column
        x: 18
        y: 18
        width: root.width - 36
        spacing: 8
    }
}
