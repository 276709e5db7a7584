import QtQuick
import Vocelle

PlaceholderScreen {
    objectName: "training"
    eyebrow: qsTr("Your words")
    title: qsTr("Training")
    willHold: qsTr("This screen will teach Vocelle your words by voice and hold the typing-speed test.")
}
