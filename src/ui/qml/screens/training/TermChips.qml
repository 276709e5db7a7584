import QtQuick
import QtQuick.Controls
import Vocelle

// The collected terms as removable chips that wrap onto more lines.
FlexWrap {
    id: root
    property var model: null
    signal remove(string term)

    spacing: 8
    lineSpacing: 8
    height: implicitHeight

    Repeater {
        model: root.model
        delegate: Rectangle {
            id: chip
            required property string term
            implicitWidth: chipRow.implicitWidth + 22
            implicitHeight: chipRow.implicitHeight + 10
            radius: height / 2
            color: ThemeManager.alpha(ThemeManager.palette.plum, ThemeManager.palette.dark ? 0.18 : 0.14)
            border.width: 1
            border.color: ThemeManager.alpha(ThemeManager.palette.plum, 0.30)
            Accessible.role: Accessible.ListItem
            Accessible.name: term
            Row {
                id: chipRow
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                ZText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: chip.term
                    font: ThemeManager.typography.mono(12.5, Font.Medium)
                }
                AbstractButton {
                    anchors.verticalCenter: parent.verticalCenter
                    implicitWidth: ThemeManager.typography.scaled(14)
                    implicitHeight: ThemeManager.typography.scaled(14)
                    focusPolicy: Qt.TabFocus
                    Accessible.role: Accessible.Button
                    Accessible.name: qsTr("Remove %1").arg(chip.term)
                    Accessible.onPressAction: clicked()
                    background: Rectangle {
                        radius: width / 2
                        color: parent.hovered ? ThemeManager.alpha(ThemeManager.palette.plum, 0.25) : "transparent"
                        border.width: parent.visualFocus ? 1 : 0
                        border.color: ThemeManager.palette.accent
                    }
                    contentItem: Item {
                        Symbol {
                            anchors.centerIn: parent
                            symbol: "xmark"
                            color: ThemeManager.palette.ink3
                            size: ThemeManager.typography.scaled(9)
                        }
                    }
                    onClicked: root.remove(chip.term)
                }
            }
        }
    }
}
