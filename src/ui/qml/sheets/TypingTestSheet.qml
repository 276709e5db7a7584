import QtQuick
import Vocelle

// The typing-speed test: the user copies a passage, the sheet measures words
// per minute and accuracy, and stores the result as the typing speed.
SheetWindow {
    id: sheet
    title: qsTr("Typing test")
    width: 560
    height: 540
    onRejected: sheet.close()
}
