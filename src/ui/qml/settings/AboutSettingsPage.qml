import QtQuick
import Vocelle

SettingsPage {
    objectName: "about"
    title: qsTr("About")

    SettingsSection {
        title: qsTr("Coming next")
        SettingNote {
            width: parent.width
            symbol: "info.circle"
            text: qsTr("This page will hold the version, updates, the diagnostic report and the legal texts.")
        }
    }
}
