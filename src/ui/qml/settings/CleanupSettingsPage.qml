import QtQuick
import Vocelle

SettingsPage {
    objectName: "cleanup"
    title: qsTr("Cleanup")

    SettingsSection {
        title: qsTr("Coming next")
        SettingNote {
            width: parent.width
            symbol: "info.circle"
            text: qsTr("This page will hold the cleanup style, your own styles and the per-app styles.")
        }
    }
}
