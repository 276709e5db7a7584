import QtQuick
import QtQuick.Controls
import Vocelle

// "Couldn’t insert" with the text and a Copy button; once the copy holds
// (the handler of copy() sets `copied`), "Copied ✓" until the session
// dismisses the row.
Item {
    id: root
    property string text
    property bool copied: false
    signal copy()

    implicitHeight: Math.max(texts.implicitHeight, copyButton.implicitHeight)

    Symbol {
        id: icon
        anchors.verticalCenter: parent.verticalCenter
        symbol: root.copied ? "checkmark.circle.fill" : "exclamationmark.circle.fill"
        color: root.copied ? ThemeManager.palette.green : ThemeManager.palette.accent
        size: 18
    }
    Column {
        id: texts
        anchors.left: icon.right
        anchors.leftMargin: 10
        anchors.right: copyButton.visible ? copyButton.left : parent.right
        anchors.rightMargin: copyButton.visible ? 6 + 10 : 0
        anchors.verticalCenter: parent.verticalCenter
        spacing: 1
        ZText {
            objectName: "fallbackTitle"
            width: parent.width
            text: root.copied ? qsTr("Copied ✓") : qsTr("Couldn’t insert")
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            font: ThemeManager.typography.display(13, Font.DemiBold)
            color: ThemeManager.palette.ink
            maximumLineCount: 1
            elide: Text.ElideRight
        }
        ZText {
            objectName: "fallbackText"
            width: parent.width
            text: root.text
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            font: ThemeManager.typography.display(11, Font.Normal)
            color: ThemeManager.palette.ink3
            maximumLineCount: 1
            elide: Text.ElideRight
        }
    }
    AbstractButton {
        id: copyButton
        objectName: "copyButton"
        visible: !root.copied
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        focusPolicy: Qt.NoFocus
        padding: 0
        leftPadding: 12
        rightPadding: 12
        topPadding: 6
        bottomPadding: 6
        text: qsTr("Copy")
        Accessible.role: Accessible.Button
        Accessible.name: text
        // The pill never takes the keyboard focus.
        Accessible.focusable: false
        contentItem: ZText {
            text: copyButton.text
            font: ThemeManager.typography.display(12.5, Font.DemiBold)
            color: ThemeManager.palette.accentInk
        }
        background: Rectangle {
            radius: 8
            color: ThemeManager.palette.accent
            opacity: copyButton.down ? 0.85 : 1
        }
        onClicked: root.copy()
    }
}
