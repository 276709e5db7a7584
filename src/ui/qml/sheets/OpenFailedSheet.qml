import QtQuick
import QtQuick.Controls
import Vocelle

// Said when nothing on this desktop could open an address or a folder: what
// happened, the address or path itself (selectable), and a Copy for it.
// "Done", Return and Escape close it.
SheetWindow {
    id: sheet
    property string heading
    property string detail
    property string copyText
    property bool copied: false

    title: heading
    width: 480
    height: column.implicitHeight + 40
    minimumHeight: column.implicitHeight + 40
    onRejected: close()
    onAccepted: close()
    property bool keyboardGiven: false
    onActiveChanged: {
        if (active && !keyboardGiven) {
            keyboardGiven = true
            done.forceActiveFocus(Qt.ActiveWindowFocusReason)
        }
    }

    Column {
        id: column
        x: 20
        y: 20
        width: parent.width - 40
        spacing: 12
        ZText {
            width: parent.width
            text: sheet.heading
            font: ThemeManager.typography.display(17, Font.DemiBold)
            wrapMode: Text.Wrap
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        ZText {
            objectName: "openFailedDetail"
            width: parent.width
            text: sheet.detail
            color: ThemeManager.palette.ink2
            wrapMode: Text.Wrap
        }
        Rectangle {
            width: parent.width
            height: place.implicitHeight + 16
            radius: 7
            color: ThemeManager.palette.card
            border.width: 1
            border.color: ThemeManager.palette.line
            TextEdit {
                id: place
                objectName: "openFailedPlace"
                x: 10
                y: 8
                width: parent.width - 20
                readOnly: true
                selectByMouse: true
                selectByKeyboard: true
                wrapMode: TextEdit.WrapAnywhere
                textFormat: TextEdit.PlainText
                text: sheet.copyText
                font: ThemeManager.typography.mono(11.5, Font.Medium)
                color: ThemeManager.palette.ink
                selectionColor: ThemeManager.palette.accent
                selectedTextColor: ThemeManager.palette.accentInk
                activeFocusOnTab: true
                Accessible.role: Accessible.EditableText
                Accessible.name: sheet.copyText
                Accessible.readOnly: true
            }
        }
        Flow {
            width: parent.width
            spacing: 8
            layoutDirection: Qt.RightToLeft
            SheetButton {
                id: done
                objectName: "openFailedDone"
                text: qsTr("Done")
                prominent: true
                focus: true
                onClicked: sheet.close()
            }
            SheetButton {
                objectName: "openFailedCopy"
                text: sheet.copied ? qsTr("Copied ✓") : qsTr("Copy")
                onClicked: if (Pasteboard.copy(sheet.copyText)) sheet.copied = true
            }
        }
    }
}
