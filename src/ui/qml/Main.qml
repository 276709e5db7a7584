import QtQuick
import QtQuick.Controls

ApplicationWindow {
    id: window
    objectName: "main"
    title: "Vocelle"
    width: 880
    height: 660
    visible: true

    Label {
        anchors.centerIn: parent
        text: "Vocelle"
        font.pixelSize: 28
    }
}
