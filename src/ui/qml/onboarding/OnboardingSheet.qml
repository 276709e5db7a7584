import QtQuick
import QtQuick.Controls
import Vocelle

// The first-run flow, as a sheet over the main window. `completed(calibrate)`
// says how the user finished.
SheetWindow {
    id: sheet
    signal completed(bool calibrate)

    title: "Vocelle"
    width: 560
    height: 420

    Column {
        anchors.centerIn: parent
        width: parent.width - 80
        spacing: 16
        WaveMark {
            anchors.horizontalCenter: parent.horizontalCenter
            heights: [9, 18, 13, 22]
            colors: [ThemeManager.palette.accent, ThemeManager.palette.plum,
                     ThemeManager.palette.accent, ThemeManager.palette.plum]
        }
        ZText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: qsTr("The first-run steps will come here: permissions, your field of work, reading comfort and a first dictation.")
            color: ThemeManager.palette.ink2
            wrapMode: Text.Wrap
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 10
            Button {
                text: qsTr("Calibrate my voice")
                onClicked: sheet.completed(true)
            }
            Button {
                text: qsTr("Start dictating")
                onClicked: sheet.completed(false)
            }
        }
    }
}
