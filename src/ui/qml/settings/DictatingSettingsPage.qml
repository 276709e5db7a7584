import QtQuick
import Vocelle

SettingsPage {
    objectName: "dictating"
    title: qsTr("Dictating")

    SettingsSection {
        title: qsTr("Coming next")
        SettingNote {
            width: parent.width
            symbol: "info.circle"
            text: qsTr("This page will hold how dictation behaves: stopping on silence, spoken punctuation, sounds and translation.")
        }
    }
}
