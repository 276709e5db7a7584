import QtQuick
import Vocelle

PlaceholderScreen {
    objectName: "home"
    eyebrow: qsTr("Home")
    title: qsTr("Home")
    willHold: qsTr("This screen will start and stop dictation and sum up your activity: your latest dictation, words dictated and time saved.")
}
