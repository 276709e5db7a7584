import QtQuick
import QtQuick.Controls
import Vocelle

// The search bar over a list: a magnifier, the field and a clear button
// while anything is typed.
Rectangle {
    id: root
    property alias text: field.text
    property alias placeholder: field.placeholderText

    implicitHeight: Math.max(field.implicitHeight, 20) + 18
    radius: 9
    color: ThemeManager.palette.cardHi
    border.width: field.activeFocus ? 2 : 1
    border.color: field.activeFocus ? ThemeManager.palette.accent : ThemeManager.palette.lineHi

    Row {
        x: 12
        width: parent.width - 24
        height: parent.height
        spacing: 8
        Symbol {
            anchors.verticalCenter: parent.verticalCenter
            symbol: "magnifyingglass"
            color: ThemeManager.palette.ink3
            size: ThemeManager.typography.scaled(12)
        }
        TextField {
            id: field
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 20 - (clear.visible ? clear.width + 8 : 0)
            font: ThemeManager.typography.display(13, Font.Normal)
            color: ThemeManager.palette.ink
            placeholderTextColor: ThemeManager.palette.ink3
            background: null
            padding: 0
            selectByMouse: true
            Accessible.name: placeholderText
        }
        AbstractButton {
            id: clear
            anchors.verticalCenter: parent.verticalCenter
            visible: field.text.length > 0
            implicitWidth: 16
            implicitHeight: 16
            focusPolicy: Qt.TabFocus
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("Clear search")
            contentItem: Item {
                Symbol {
                    anchors.centerIn: parent
                    symbol: "xmark.circle.fill"
                    color: ThemeManager.palette.ink3
                    size: 13
                }
            }
            background: Rectangle {
                radius: width / 2
                color: "transparent"
                border.width: clear.visualFocus ? 1 : 0
                border.color: ThemeManager.palette.accent
            }
            onClicked: field.text = ""
        }
    }
}
