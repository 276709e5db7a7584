import QtQuick
import Vocelle

SettingsPage {
    objectName: "privacy"
    title: qsTr("Privacy & data")

    SettingsSection {
        title: qsTr("Coming next")
        SettingNote {
            width: parent.width
            symbol: "info.circle"
            text: qsTr("This page will hold what Vocelle keeps on this computer: history, the training log and your data folder.")
        }
    }
}
