import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vocelle

SettingsPage {
    id: page
    objectName: "dictating"
    title: qsTr("Dictating")
    blurb: qsTr("What happens while you talk, and when you stop.")
    readonly property bool holdsWork: vm.showQuietExplainer // an open sheet keeps the window here

    DictatingSettingsModel {
        id: vm
        objectName: "dictatingModel"
        session: DictationModel
    }
    Connections {
        target: AppDelegate
        function onCloseSheets() { vm.showQuietExplainer = false }
    }

    SettingsSection {
        objectName: "whileTalking"
        title: qsTr("While you talk")

        SettingsSwitchRow {
            title: qsTr("Play a sound when dictation starts and stops")
            checked: vm.soundCues
            onToggled: on => vm.soundCues = on
        }
        SettingsSwitchRow {
            title: qsTr("Show my words as I speak")
            caption: qsTr("A rough live line under the waveform in the floating window.")
            more: qsTr("It's a rough draft. The final wording is decided after you stop, so turn this off if watching it distracts you.")
            checked: vm.hudLivePreview
            onToggled: on => vm.hudLivePreview = on
        }
        SettingsSwitchRow {
            objectName: "quietSwitch"
            title: qsTr("Quiet music while dictating")
            caption: qsTr("Lowers other audio while you talk, then restores it.")
            more: qsTr("Lowers the output volume while you talk, then restores it. On outputs that can't be dimmed (HDMI and other digital connections), it silences other apps' audio instead, including browser video, and restores it the moment you stop.")
            checked: vm.muteWhileDictating
            onToggled: on => vm.requestMute(on)
        }
    }

    SettingsSection {
        objectName: "whenYouStop"
        title: qsTr("When you stop")

        SettingsSwitchRow {
            title: qsTr("Stop on its own when I go quiet")
            caption: qsTr("Ends the recording after a pause, so you don't press the shortcut again.")
            more: qsTr("The slider is how long you can pause before Vocelle decides you're done. Silence is measured against your room, so a fan or air conditioning won't keep it listening. If it cuts you off mid-thought, raise it.")
            checked: vm.autoStopOnSilence
            onToggled: on => vm.autoStopOnSilence = on
        }
        RowLayout {
            visible: vm.autoStopOnSilence
            width: parent.width
            spacing: 10
            ZText {
                text: qsTr("Stop after")
                font: ThemeManager.typography.display(12, Font.Normal)
                color: ThemeManager.palette.ink2
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            SettingsSlider {
                id: pause
                objectName: "pauseSlider"
                Layout.fillWidth: true
                from: 1
                to: 10
                stepSize: 0.5
                shown: vm.silenceSeconds
                spoken: qsTr("%1 seconds").arg(vm.silenceSeconds.toFixed(1))
                Accessible.name: qsTr("Stop after a pause of")
                onPicked: v => vm.silenceSeconds = v
            }
            ZText {
                Layout.preferredWidth: 40 * ThemeManager.comfort.textScale
                horizontalAlignment: Text.AlignRight
                text: vm.silenceText
                font: ThemeManager.typography.mono(12, Font.DemiBold)
                color: ThemeManager.palette.accent
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
        SettingsPickerRow {
            objectName: "autoSubmitPicker"
            title: qsTr("Press Return afterwards when I hold")
            caption: qsTr("Hold the key as you finish and a chat message or search sends itself.")
            more: qsTr("Vocelle presses Return once your text has landed. Nothing is sent when the text couldn't be inserted and only reached your clipboard.")
            pickerWidth: 160 * ThemeManager.comfort.textScale
            choices: vm.autoSubmitOptions
            // Where held keys cannot be seen it cannot work: off, and no choice.
            enabled: vm.autoSubmitAvailable
            value: vm.autoSubmitAvailable ? vm.autoSubmitModifier : "off"
            onPicked: v => vm.autoSubmitModifier = v
        }
        SettingNote {
            objectName: "autoSubmitUnavailable"
            visible: !vm.autoSubmitAvailable
            symbol: "info.circle"
            text: PlatformWording.dictatingAutoSubmitWayland
        }
        SettingNote {
            visible: vm.autoSubmitClash && vm.autoSubmitAvailable
            warning: true
            symbol: "exclamationmark.triangle.fill"
            text: qsTr("Your Dictate or Translate shortcut already uses this key, so Vocelle can't tell the two apart and this stays off. Pick the other key, or change the shortcut in Settings → General.")
        }
    }

    SettingsSection {
        objectName: "translate"
        title: qsTr("Translate")

        SettingsSwitchRow {
            title: qsTr("Translate every dictation")
            caption: qsTr("Speak English; the target language is inserted at your cursor.")
            more: PlatformWording.dictatingTranslateMore
            checked: vm.translateEnabled
            onToggled: on => vm.translateEnabled = on
        }
        SettingsPickerRow {
            title: qsTr("Target language")
            pickerWidth: 160 * ThemeManager.comfort.textScale
            enabled: vm.translateEnabled
            choices: vm.languages
            value: vm.translateLang
            onPicked: v => vm.translateLang = v
        }
        SettingNote {
            visible: vm.translateEnabled && vm.langNote.length > 0
            warning: true
            symbol: vm.langStatus === DictatingSettingsModel.NotDownloaded ? "arrow.down.circle" : "exclamationmark.triangle.fill"
            text: vm.langNote
        }
    }

    Loader {
        active: vm.showQuietExplainer
        sourceComponent: Component {
        SheetWindow {
            id: quietExplainer
            objectName: "quietExplainer"
            title: qsTr("Let Vocelle quiet other audio?")
            transientParent: page.Window.window
            // It opens on its default button.
            Component.onCompleted: {
                requestActivate()
                continueButton.forceActiveFocus(Qt.TabFocusReason)
            }
            visible: true
            width: 460
            height: Math.max(280, explainer.implicitHeight + 36)
            onRejected: vm.showQuietExplainer = false
            onAccepted: vm.confirmMute()
            onClosing: vm.showQuietExplainer = false

            Column {
                id: explainer
                x: 18
                y: 18
                width: parent.width - 36
                spacing: 12
                ZText {
                    width: parent.width
                    text: qsTr("Let Vocelle quiet other audio?")
                    font: ThemeManager.typography.display(15, Font.DemiBold)
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                ZText {
                    width: parent.width
                    text: PlatformWording.dictatingMuteMore
                          + "\n\n" + qsTr("Some outputs — HDMI and other digital connections — can't be turned down by software at all. On those, Vocelle temporarily silences other apps' audio instead, and unsilences them the instant your dictation ends.")
                          + "\n\n" + qsTr("Vocelle never listens to, records, or stores any of that audio, and nothing you're playing is paused or skipped — it's muted, exactly like turning the volume down.")
                    font: ThemeManager.typography.display(12.5, Font.Normal)
                    color: ThemeManager.palette.ink2
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Row {
                    anchors.right: parent.right
                    spacing: 8
                    SettingsButton {
                        text: qsTr("Not now")
                        onClicked: vm.showQuietExplainer = false
                    }
                    SettingsButton {
                        id: continueButton
                        objectName: "continueButton"
                        text: qsTr("Continue")
                        highlighted: true
                        onClicked: vm.confirmMute()
                    }
                }
            }
        }
        }
    }
}
