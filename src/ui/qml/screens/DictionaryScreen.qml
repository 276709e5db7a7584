import QtQuick
import Vocelle

PlaceholderScreen {
    objectName: "dictionary"
    eyebrow: qsTr("Your words")
    title: qsTr("Dictionary")
    willHold: qsTr("This screen will hold your personal dictionary: the words you add, the ones Vocelle learns, and ready-made word packs.")
}
