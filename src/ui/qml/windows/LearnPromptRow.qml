import QtQuick
import QtQuick.Controls
import Vocelle

// Offers to learn a corrected word (Learn), or reports one learned on its
// own (Undo).
Item {
    id: root
    // { term, variant, confirmed }
    property var prompt: null
    readonly property string term: prompt ? prompt.term : ""
    readonly property string variant: prompt ? prompt.variant : ""
    readonly property bool confirmed: prompt ? prompt.confirmed : false
    signal learn()
    signal undo()

    implicitHeight: Math.max(texts.implicitHeight, button.implicitHeight)

    Symbol {
        id: icon
        anchors.verticalCenter: parent.verticalCenter
        symbol: "sparkles"
        color: ThemeManager.palette.plum
        size: 17
    }
    Column {
        id: texts
        anchors.left: icon.right
        anchors.leftMargin: 10
        anchors.right: button.left
        anchors.rightMargin: 6 + 10
        anchors.verticalCenter: parent.verticalCenter
        spacing: 1
        ZText {
            objectName: "learnTitle"
            width: parent.width
            text: root.confirmed ? qsTr("Learned “%1”").arg(root.term) : qsTr("Learn “%1”?").arg(root.term)
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            font: ThemeManager.typography.display(13, Font.DemiBold)
            color: ThemeManager.palette.ink
            maximumLineCount: 1
            elide: Text.ElideMiddle
        }
        ZText {
            objectName: "learnSubtitle"
            width: parent.width
            text: root.confirmed ? qsTr("heard “%1”").arg(root.variant) : qsTr("you fixed “%1”").arg(root.variant)
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            font: ThemeManager.typography.display(11, Font.Normal)
            color: ThemeManager.palette.ink3
            maximumLineCount: 1
            elide: Text.ElideMiddle
        }
    }
    AbstractButton {
        id: button
        objectName: root.confirmed ? "undoButton" : "learnButton"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        focusPolicy: Qt.NoFocus
        padding: 0
        leftPadding: 12
        rightPadding: 12
        topPadding: 6
        bottomPadding: 6
        text: root.confirmed ? qsTr("Undo") : qsTr("Learn")
        Accessible.role: Accessible.Button
        Accessible.name: root.confirmed ? qsTr("Undo learning %1").arg(root.term) : qsTr("Learn %1").arg(root.term)
        // The pill never takes the keyboard focus.
        Accessible.focusable: false
        contentItem: ZText {
            text: button.text
            font: ThemeManager.typography.display(12.5, Font.DemiBold)
            color: root.confirmed ? ThemeManager.palette.ink2 : ThemeManager.palette.accentInk
        }
        background: Rectangle {
            radius: height / 2
            color: root.confirmed ? "transparent" : ThemeManager.palette.accent
            border.width: root.confirmed ? 1 : 0
            border.color: ThemeManager.palette.lineHi
            opacity: button.down ? 0.85 : 1
        }
        onClicked: root.confirmed ? root.undo() : root.learn()
    }
}
