import QtQuick
import Vocelle

PlaceholderScreen {
    objectName: "history"
    eyebrow: qsTr("History")
    title: qsTr("History")
    willHold: qsTr("This screen will list your past dictations, to copy, re-clean, delete, or correct with Edit & teach.")
}
