import QtQuick
import Vocelle

// The last step: four tips and the offer to calibrate the voice. It says
// "You're all set" (and ticks the tips off) only once a speech model serves;
// before, it shows the download, or what is missing, why, and the retry,
// which then has the keyboard: the flow cannot start dictating yet, nor
// calibrate a voice. A retry shows while it runs, and how it ended.
Column {
    id: root
    required property OnboardingViewModel vm
    spacing: 14

    SpeechModelStatus {
        id: speechModel
        session: root.vm.session
    }
    readonly property bool ready: speechModel.state === SpeechModelStatus.Ready
    readonly property bool failed: speechModel.state === SpeechModelStatus.Failed
    // What the sheet focuses first, and what its finishing button says.
    // The retry keeps the keyboard while it runs.
    readonly property bool stuck: failed || speechModel.retrying
    readonly property Item firstField: stuck ? retryButton : null
    readonly property string finishTitle: stuck ? qsTr("Finish setup") : qsTr("Start dictating")
    // Calibration listens to the voice: only once a model can hear it.
    readonly property bool canCalibrate: ready
    readonly property string calibrateHeldBack: qsTr("Voice calibration needs a speech model. It opens once one is in place.")

    component Tip: Row {
        id: tip
        property string text
        width: parent.width
        spacing: 10
        Item {
            id: mark
            width: ThemeManager.typography.scaled(16)
            height: ThemeManager.typography.lineHeight(tipText.font)
            Symbol {
                anchors.centerIn: parent
                symbol: root.ready ? "checkmark" : "minus"
                size: ThemeManager.typography.scaled(11)
                color: root.ready ? ThemeManager.palette.accent : ThemeManager.palette.ink3
            }
        }
        ZText {
            id: tipText
            width: tip.width - tip.spacing - mark.width
            text: tip.text
            font: ThemeManager.typography.display(13.5, Font.Normal)
            color: ThemeManager.palette.ink2
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    Symbol {
        anchors.horizontalCenter: parent.horizontalCenter
        symbol: root.ready ? "checkmark.circle.fill" : root.failed ? "exclamationmark.triangle.fill" : "arrow.down.circle"
        size: 44
        color: root.failed ? ThemeManager.palette.warn : ThemeManager.palette.accent
    }
    ZText {
        objectName: "doneHeading"
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: root.ready ? qsTr("You're all set") : root.failed ? qsTr("One thing is missing") : qsTr("Almost set")
        font: ThemeManager.typography.display(24, Font.DemiBold)
        wrapMode: Text.Wrap
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    Column {
        objectName: "speechModelState"
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(420, parent.width)
        spacing: 10
        visible: !root.ready || speechModel.downloading
        ZText {
            objectName: "speechModelNote"
            width: parent.width
            visible: !root.ready
            horizontalAlignment: Text.AlignHCenter
            text: root.failed
                  ? speechModel.missingText + " " + qsTr("Dictation works once a speech model is in place.")
                  : speechModel.state === SpeechModelStatus.Downloading
                    ? qsTr("Dictation works once the speech model is in place. You can finish now; it keeps downloading.")
                    : qsTr("Loading the speech model…")
            font: ThemeManager.typography.display(13.5, Font.Normal)
            color: root.failed ? ThemeManager.palette.warn : ThemeManager.palette.ink2
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        DownloadProgress {
            width: parent.width
            visible: speechModel.downloading
            fraction: speechModel.fraction
            text: speechModel.downloadText
        }
        SettingsButton {
            id: retryButton
            objectName: "retryModelButton"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.stuck
            text: speechModel.retrying ? qsTr("Trying again…") : qsTr("Retry")
            onClicked: speechModel.retry()
        }
        ZText {
            objectName: "retryResult"
            width: parent.width
            visible: root.failed && !speechModel.retrying && speechModel.retryResult !== ""
            horizontalAlignment: Text.AlignHCenter
            text: speechModel.retryResult
            font: ThemeManager.typography.display(12.5, Font.Normal)
            color: ThemeManager.palette.ink2
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(420, parent.width)
        spacing: 10
        Tip { text: root.vm.dictateTip }
        Tip { text: root.vm.askTip }
        Tip { text: root.vm.cancelTip }
        Tip { text: qsTr("Your History and Dictionary live in the sidebar.") }
    }
    ZText {
        objectName: "calibrateNote"
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(420, parent.width)
        horizontalAlignment: Text.AlignHCenter
        text: root.canCalibrate ? qsTr("Want to teach it your voice? Read a few lines and it learns how you say your words.")
                                : root.calibrateHeldBack
        font: ThemeManager.typography.display(12.5, Font.Normal)
        color: ThemeManager.palette.ink3
        wrapMode: Text.Wrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
