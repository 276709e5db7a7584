import QtQuick
import Vocelle

// What a screen shows when it has nothing to list.
Item {
    id: root
    property string title
    property string symbol
    property string message

    implicitWidth: column.implicitWidth + 80
    implicitHeight: column.implicitHeight + 80

    Column {
        id: column
        anchors.centerIn: parent
        width: Math.min(380, root.width - 80)
        spacing: 12
        Symbol {
            anchors.horizontalCenter: parent.horizontalCenter
            symbol: root.symbol
            size: 34
            color: ThemeManager.palette.ink3
        }
        ZText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.title
            font: ThemeManager.typography.display(18, Font.DemiBold)
            wrapMode: Text.Wrap
        }
        ZText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.message
            font: ThemeManager.typography.display(13, Font.Normal)
            color: ThemeManager.palette.ink2
            wrapMode: Text.Wrap
        }
    }
}
