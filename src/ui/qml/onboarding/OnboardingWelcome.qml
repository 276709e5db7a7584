import QtQuick
import Vocelle

// The first step: the mark, a greeting and the one shortcut to know.
Column {
    id: root
    required property OnboardingViewModel vm
    spacing: 16

    Item {
        anchors.horizontalCenter: parent.horizontalCenter
        width: mark.implicitWidth * 1.7
        height: 40
        WaveMark {
            id: mark
            anchors.centerIn: parent
            scale: 1.7
            heights: [9, 18, 13, 22]
            // It moves while a dictation is heard or worked on.
            active: DictationModel.isRecording || DictationModel.busy
            colors: [ThemeManager.palette.accent, ThemeManager.palette.plum,
                     ThemeManager.palette.accent, ThemeManager.palette.plum]
        }
    }
    ZText {
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: qsTr("Welcome to Vocelle")
        font: ThemeManager.typography.display(26, Font.DemiBold)
        wrapMode: Text.Wrap
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    ZText {
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(420, parent.width)
        horizontalAlignment: Text.AlignHCenter
        text: qsTr("Speak into any app and get clean, polished text. The one thing to know:")
        font: ThemeManager.typography.display(15, Font.Normal)
        color: ThemeManager.palette.ink2
        wrapMode: Text.Wrap
    }
    Item {
        anchors.horizontalCenter: parent.horizontalCenter
        width: key.width * 1.15
        height: key.height * 1.15 + 8
        Keycap {
            id: key
            anchors.centerIn: parent
            scale: 1.15
            text: root.vm.dictateShortcut
            maximumWidth: root.width / 1.15
        }
    }
    ZText {
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: PlatformWording.shortcutTapOnly ? qsTr("Tap it anywhere to start dictating, and again to stop.")
                                              : qsTr("Tap it anywhere to start dictating — or hold it and talk, walkie-talkie style.")
        font: ThemeManager.typography.display(13, Font.Normal)
        color: ThemeManager.palette.ink3
        wrapMode: Text.Wrap
    }
}
