import QtQuick
import QtQuick.Controls
import Vocelle

// One correction learned in the practice: what was heard, what it becomes,
// and a button that takes it back out of the Dictionary.
Rectangle {
    id: root
    required property int index
    required property string term
    required property string variant
    signal undo(int row)

    implicitHeight: row.implicitHeight + 16
    radius: 10
    color: ThemeManager.alpha(ThemeManager.palette.accent, ThemeManager.palette.dark ? 0.16 : 0.14)
    Accessible.role: Accessible.ListItem
    Accessible.name: "\u201c" + variant + "\u201d " + qsTr("becomes") + " \u201c" + term + "\u201d"

    Row {
        id: row
        x: 12
        width: parent.width - 24 - undoButton.width
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        ZText {
            id: heard
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, (row.width - 30) / 2)
            text: "\u201c" + root.variant + "\u201d"
            font: ThemeManager.typography.mono(12.5, Font.Medium)
            color: ThemeManager.palette.ink3
            elide: Text.ElideRight
        }
        Symbol {
            anchors.verticalCenter: parent.verticalCenter
            symbol: "arrow.right"
            color: ThemeManager.palette.ink3
            size: ThemeManager.typography.scaled(11)
            Accessible.ignored: false
            Accessible.role: Accessible.Graphic
            Accessible.name: qsTr("becomes")
        }
        ZText {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, row.width - heard.width - 30)
            text: "\u201c" + root.term + "\u201d"
            font: ThemeManager.typography.mono(12.5, Font.DemiBold)
            color: ThemeManager.palette.plum
            elide: Text.ElideRight
        }
    }
    PlainIconButton {
        id: undoButton
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        symbol: "xmark"
        help: qsTr("Undo this correction")
        accessibleName: qsTr("Undo learning \u201c%1\u201d").arg(root.term)
        onClicked: root.undo(root.index)
    }
}
