import QtQuick
import QtQuick.Controls
import Vocelle

SettingsPage {
    objectName: "privacy"
    title: qsTr("Privacy & data")
    blurb: PlatformWording.privacyBlurb

    PrivacySettingsModel {
        id: vm
        session: DictationModel
    }

    SettingsSection {
        objectName: "history"
        title: qsTr("History")

        SettingsSwitchRow {
            objectName: "historySwitch"
            title: qsTr("Keep a history of my dictations")
            caption: qsTr("So you can copy or edit them again. Stats are built from it.")
            more: PlatformWording.privacyHistoryMore
            checked: vm.saveHistory
            onToggled: on => vm.saveHistory = on
        }
        SettingNote {
            objectName: "historyOffNote"
            visible: !vm.saveHistory
            symbol: "eye.slash.fill"
            text: qsTr("History stays as it is and Stats stop counting while this is off. Home still shows the dictation you just made.")
        }
    }

    SettingsSection {
        objectName: "trainingLog"
        title: qsTr("Training log")

        SettingsSwitchRow {
            title: qsTr("Log my dictation text")
            caption: qsTr("Off unless you turn it on. Adds the per-dictation breakdowns in Stats.")
            more: PlatformWording.privacyTrainingLogMore
            checked: vm.logTraining
            onToggled: on => vm.logTraining = on
        }
        SettingsSwitchRow {
            title: qsTr("Also keep audio clips")
            enabled: vm.logTraining
            checked: vm.keepTrainingAudio
            onToggled: on => vm.keepTrainingAudio = on
        }
        SettingsControlRow {
            objectName: "collected"
            title: qsTr("Collected so far")
            caption: vm.trainingSummary
            SettingsButton {
                text: PlatformWording.privacyShowInFiles
                onClicked: vm.reveal()
            }
        }
    }

    SettingsSection {
        objectName: "brainstorm"
        title: qsTr("Brainstorm")

        SettingsControlRow {
            objectName: "brainstormText"
            title: qsTr("Brainstorm text")
            caption: vm.brainstormCaption
        }
    }

    SettingsSection {
        objectName: "learning"
        title: qsTr("Learning")

        SettingsSwitchRow {
            title: qsTr("Learn corrections when I edit a dictated word")
            caption: qsTr("Vocelle asks before adding each word to your Dictionary.")
            more: qsTr("Works in native text fields and, by asking the app to expose its text through Accessibility, in Chromium and Electron apps such as Claude, Slack and browsers.")
            checked: vm.autoLearnEdits
            onToggled: on => vm.autoLearnEdits = on
        }
    }
}
