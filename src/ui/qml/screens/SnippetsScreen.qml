import QtQuick
import Vocelle

PlaceholderScreen {
    objectName: "snippets"
    eyebrow: qsTr("Your words")
    title: qsTr("Snippets")
    willHold: qsTr("This screen will hold your snippets: short spoken triggers that expand into longer text.")
}
