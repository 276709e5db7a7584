import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vocelle

SettingsPage {
    id: page
    objectName: "general"
    title: qsTr("General")
    blurb: qsTr("Shortcuts, your microphone, and how Vocelle starts.")

    // The model's retry, with its attempt and result.
    SpeechModelStatus {
        id: speechModel
        session: DictationModel
    }
    GeneralSettingsModel {
        id: vm
        objectName: "generalModel"
        session: DictationModel
        onScreen: page.Window.visibility !== Window.Hidden && page.Window.visibility !== Window.Minimized
    }

    // One shortcut field records at a time; the session's shortcuts step
    // aside while one does.
    property Item activeRecorder: null
    readonly property bool holdsWork: activeRecorder !== null // a shortcut being recorded keeps the window here
    function recorderChanged(field) {
        if (field.capturing) {
            const previous = activeRecorder
            activeRecorder = field
            if (previous && previous !== field)
                previous.stop()
        } else if (activeRecorder === field) {
            activeRecorder = null
        }
        vm.recording(activeRecorder !== null)
    }

    // ---- Needs attention --------------------------------------------------
    SettingsSection {
        objectName: "permissions"
        title: qsTr("Needs attention")
        visible: vm.permissionRows.count > 0

        Repeater {
            model: vm.permissionRows
            delegate: RowLayout {
                required property string label
                required property string value
                required property string detail
                required property bool available
                width: parent ? parent.width : 0
                spacing: 12
                Column {
                    Layout.fillWidth: true
                    spacing: 3
                    Row {
                        spacing: 6
                        Symbol {
                            anchors.verticalCenter: parent.verticalCenter
                            symbol: "xmark.octagon.fill"
                            size: ThemeManager.typography.scaled(12)
                            color: ThemeManager.palette.warn
                        }
                        ZText {
                            text: label
                            color: ThemeManager.palette.warn
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                    }
                    ZText {
                        width: parent.width
                        text: detail
                        font: ThemeManager.typography.display(11.5, Font.Normal)
                        color: ThemeManager.palette.ink3
                        wrapMode: Text.Wrap
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
                SettingsButton {
                    visible: available
                    text: qsTr("Fix…")
                    Accessible.name: qsTr("Fix: ") + label
                    onClicked: vm.fix(value)
                }
            }
        }
    }

    // ---- Shortcuts --------------------------------------------------------
    SettingsSection {
        objectName: "shortcuts"
        title: qsTr("Shortcuts")

        SettingsControlRow {
            title: qsTr("Dictate")
            caption: vm.shortcutTapOnly ? qsTr("Tap to start and stop.")
                                        : qsTr("Hold to talk, or tap to start and stop.")
            HotKeyField {
                objectName: "dictateField"
                label: qsTr("Dictate")
                displayText: vm.dictateText
                onCapturingChanged: page.recorderChanged(this)
                onCaptured: (code, mods) => vm.capture(GeneralSettingsModel.Dictate, code, mods)
            }
        }
        SettingNote {
            visible: vm.hotKeyConflict
            warning: true
            symbol: "exclamationmark.triangle.fill"
            text: qsTr("Another app is using this shortcut, so Vocelle won't hear it. Pick a different one.")
        }
        SettingsControlRow {
            title: qsTr("Ask AI")
            caption: qsTr("Speak an instruction. It applies to the selected text, if any.")
            HotKeyField {
                objectName: "askField"
                label: qsTr("Ask AI")
                displayText: vm.askText
                onCapturingChanged: page.recorderChanged(this)
                onCaptured: (code, mods) => vm.capture(GeneralSettingsModel.Ask, code, mods)
            }
        }
        SettingsControlRow {
            title: qsTr("Translate")
            caption: qsTr("Dictate once in your target language.")
            HotKeyField {
                objectName: "translateField"
                label: qsTr("Translate")
                displayText: vm.translateText
                onCapturingChanged: page.recorderChanged(this)
                onCaptured: (code, mods) => vm.capture(GeneralSettingsModel.Translate, code, mods)
            }
        }
        SettingsControlRow {
            title: qsTr("Paste last dictation")
            caption: qsTr("Inserts your most recent text again.")
            SettingsButton {
                visible: vm.pasteLastSet
                text: qsTr("Clear")
                Accessible.name: qsTr("Clear the paste last dictation shortcut")
                onClicked: vm.clear(GeneralSettingsModel.PasteLast)
            }
            HotKeyField {
                objectName: "pasteLastField"
                label: qsTr("Paste last dictation")
                displayText: vm.pasteLastText
                onCapturingChanged: page.recorderChanged(this)
                onCaptured: (code, mods) => vm.capture(GeneralSettingsModel.PasteLast, code, mods)
            }
        }
        SettingsControlRow {
            title: qsTr("Switch cleanup style")
            caption: qsTr("Flips between your last two cleanup styles.")
            SettingsButton {
                visible: vm.styleSet
                text: qsTr("Clear")
                Accessible.name: qsTr("Clear the switch cleanup style shortcut")
                onClicked: vm.clear(GeneralSettingsModel.Style)
            }
            HotKeyField {
                objectName: "styleField"
                label: qsTr("Switch cleanup style")
                displayText: vm.styleText
                onCapturingChanged: page.recorderChanged(this)
                onCaptured: (code, mods) => vm.capture(GeneralSettingsModel.Style, code, mods)
            }
        }
        // What the desktop needs for the shortcuts to reach Vocelle (Wayland):
        // a line for each, and one Copy for all.
        ShortcutSetupNote {
            objectName: "shortcutSetup"
            note: vm.shortcutSetupNote
            lines: vm.shortcutSetupLines
        }
        SettingNote {
            objectName: "unheardNote"
            visible: vm.unheardNote.length > 0
            warning: true
            symbol: "exclamationmark.triangle.fill"
            text: vm.unheardNote
        }
        SettingNote {
            objectName: "refusalNote"
            visible: vm.refusal.length > 0
            warning: true
            symbol: "exclamationmark.triangle.fill"
            text: vm.refusal
        }
        SettingNote {
            visible: vm.noModifierWarning
            warning: true
            symbol: "exclamationmark.triangle.fill"
            text: qsTr("A shortcut with no modifier fires that key everywhere. Use a function key (F1–F12), not a letter or number, or you won't be able to type it.")
        }
        SettingNote {
            visible: vm.secureInputNote.length > 0
            warning: true
            symbol: "exclamationmark.triangle.fill"
            text: vm.secureInputNote
        }
        ZText {
            width: parent.width
            text: qsTr("Click a shortcut, then press the new keys. Esc cancels.")
            font: ThemeManager.typography.display(11.5, Font.Normal)
            color: ThemeManager.palette.ink3
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    // ---- Microphone -------------------------------------------------------
    SettingsSection {
        objectName: "microphone"
        title: qsTr("Microphone")

        SettingsPickerRow {
            objectName: "micPicker"
            title: qsTr("Input device")
            caption: vm.micCaption
            more: PlatformWording.generalMicMore
                  + "\n\n"
                  + qsTr("Pick a microphone by name and Vocelle pins it for the whole recording, putting it back if something else takes the input part-way through.")
            choices: vm.micOptions
            value: vm.inputDeviceUID
            onPicked: v => vm.chooseMic(v)
        }
        SettingNote {
            objectName: "noMicrophoneNote"
            visible: vm.noMicrophone
            warning: true
            symbol: "mic.slash.fill"
            text: qsTr("No microphone found. Connect one, and Vocelle will use it.")
        }
    }

    // ---- Transcription model ---------------------------------------------
    SettingsSection {
        objectName: "transcription"
        title: qsTr("Transcription model")

        SettingsPickerRow {
            objectName: "modelPicker"
            title: qsTr("Model")
            pickerWidth: 420 * ThemeManager.comfort.textScale
            pickerShare: 0.8
            enabled: vm.modelPickerEnabled
            choices: vm.modelOptions
            value: vm.whisperModel
            boxText: vm.modelBoxText
            onPicked: v => vm.chooseModel(v)
        }
        DownloadProgress {
            objectName: "modelDownload"
            width: parent.width
            visible: vm.modelStatus === GeneralSettingsModel.Downloading
            fraction: vm.downloadFraction
            text: vm.downloadText
        }
        RowLayout {
            objectName: "modelFailed"
            width: parent.width
            spacing: 10
            visible: vm.modelStatus === GeneralSettingsModel.Failed || speechModel.retrying
            Symbol {
                Layout.alignment: Qt.AlignVCenter
                symbol: "exclamationmark.triangle.fill"
                size: ThemeManager.typography.scaled(12)
                color: ThemeManager.palette.live
            }
            ZText {
                objectName: "modelProblem"
                Layout.fillWidth: true
                text: speechModel.retrying ? qsTr("Trying to load the speech model again…") : vm.modelProblem
                font: ThemeManager.typography.display(12, Font.Medium)
                color: speechModel.retrying ? ThemeManager.palette.ink2 : ThemeManager.palette.live
                wrapMode: Text.Wrap
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            SettingsButton {
                objectName: "retryModel"
                text: speechModel.retrying ? qsTr("Trying again…") : qsTr("Retry")
                onClicked: speechModel.retry()
            }
        }
        ZText {
            objectName: "retryResult"
            width: parent.width
            visible: vm.modelStatus === GeneralSettingsModel.Failed && !speechModel.retrying
                     && speechModel.retryResult !== ""
            text: speechModel.retryResult
            font: ThemeManager.typography.display(12, Font.Normal)
            color: ThemeManager.palette.ink2
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        SettingNote {
            objectName: "pendingNote"
            visible: vm.modelStatus === GeneralSettingsModel.Pending
            symbol: "arrow.down.circle"
            text: vm.pendingNote
        }
        DownloadProgress {
            objectName: "pendingDownload"
            width: parent.width
            visible: vm.modelStatus === GeneralSettingsModel.Pending && vm.downloading
            fraction: vm.downloadFraction
            text: vm.downloadText
        }
        ZText {
            visible: vm.modelStatus === GeneralSettingsModel.Loading && !speechModel.retrying
            text: qsTr("Loading…")
            font: ThemeManager.typography.display(12, Font.Normal)
            color: ThemeManager.palette.ink2
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        SettingNote {
            objectName: "modelsNote"
            symbol: "info.circle"
            text: vm.modelsNote
        }
    }

    // ---- Startup ----------------------------------------------------------
    SettingsSection {
        objectName: "startup"
        title: qsTr("Startup")

        SettingsSwitchRow {
            objectName: "loginSwitch"
            title: qsTr("Start Vocelle at login")
            checked: vm.startAtLogin
            onToggled: on => vm.startAtLogin = on
        }
        SettingsSwitchRow {
            title: PlatformWording.generalHideTaskbarIcon
            enabled: false
            checked: DictationModel.config.hideDockIcon
        }
        SettingNote {
            symbol: "info.circle"
            text: PlatformWording.generalHideTaskbarIconNote
        }
    }
}
