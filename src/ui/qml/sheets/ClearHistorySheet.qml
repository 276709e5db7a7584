import QtQuick
import QtQuick.Controls
import Vocelle

// The confirmation before the whole history goes: `chosen` says "history",
// "both" (with the training log) or "cancel".
SheetWindow {
    id: sheet
    signal chosen(string choice)

    title: qsTr("Clear all dictation history?")
    width: 460
    height: column.implicitHeight + 40
    minimumHeight: column.implicitHeight + 40

    onRejected: chosen("cancel")
    // It opens with the keyboard on Cancel, its ring showing.
    property bool keyboardGiven: false
    onActiveChanged: {
        if (active && !keyboardGiven) {
            keyboardGiven = true
            cancel.forceActiveFocus(Qt.ActiveWindowFocusReason)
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
            text: qsTr("Clear all dictation history?")
            font: ThemeManager.typography.display(17, Font.DemiBold)
            wrapMode: Text.Wrap
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        ZText {
            width: parent.width
            text: qsTr("The training log keeps every dictation's text for model tuning (see Settings → Privacy & data). Clearing both removes all of it.")
            color: ThemeManager.palette.ink2
            wrapMode: Text.Wrap
        }
        // Right-aligned, Cancel first; Tab goes the way they read, left to
        // right.
        Flow {
            width: parent.width
            spacing: 8
            layoutDirection: Qt.RightToLeft
            SheetButton {
                id: clearHistory
                objectName: "clearHistory"
                text: qsTr("Clear history")
                destructive: true
                KeyNavigation.tab: cancel
                KeyNavigation.backtab: clearBoth
                onClicked: sheet.chosen("history")
            }
            SheetButton {
                id: clearBoth
                objectName: "clearBoth"
                text: qsTr("Clear history + training log")
                destructive: true
                KeyNavigation.tab: clearHistory
                KeyNavigation.backtab: cancel
                onClicked: sheet.chosen("both")
            }
            SheetButton {
                id: cancel
                objectName: "cancelClear"
                text: qsTr("Cancel")
                focus: true
                KeyNavigation.tab: clearBoth
                KeyNavigation.backtab: clearHistory
                onClicked: sheet.chosen("cancel")
            }
        }
    }
}
