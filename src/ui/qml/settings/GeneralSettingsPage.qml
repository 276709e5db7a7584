import QtQuick
import Vocelle

SettingsPage {
    objectName: "general"
    title: qsTr("General")

    SettingsSection {
        title: qsTr("Coming next")
        SettingNote {
            width: parent.width
            symbol: "info.circle"
            text: qsTr("This page will hold your shortcuts, the microphone, the speech model and the startup options.")
        }
    }
}
