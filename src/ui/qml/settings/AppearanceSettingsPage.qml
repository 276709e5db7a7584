import QtQuick
import Vocelle

SettingsPage {
    objectName: "appearance"
    title: qsTr("Appearance")

    SettingsSection {
        title: qsTr("Coming next")
        SettingNote {
            width: parent.width
            symbol: "info.circle"
            text: qsTr("This page will hold the theme, the typeface, the text size, spacing and bolder text.")
        }
    }
}
