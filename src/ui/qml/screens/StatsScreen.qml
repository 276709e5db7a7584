import QtQuick
import Vocelle

PlaceholderScreen {
    objectName: "stats"
    eyebrow: qsTr("Stats")
    title: qsTr("Stats")
    willHold: qsTr("This screen will turn your dictation history into speeds, time saved, streaks, trends and your daily rhythm.")
}
