import QtQuick
import Vocelle

// The last step: four tips and the offer to calibrate the voice.
Column {
    id: root
    required property OnboardingViewModel vm
    spacing: 14

    component Tip: Row {
        id: tip
        property string text
        width: parent.width
        spacing: 10
        Item {
            width: 16
            height: ThemeManager.typography.lineHeight(tipText.font)
            Symbol {
                anchors.centerIn: parent
                symbol: "checkmark"
                size: 11
                color: ThemeManager.palette.accent
            }
        }
        ZText {
            id: tipText
            width: tip.width - 26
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
        symbol: "checkmark.circle.fill"
        size: 44
        color: ThemeManager.palette.accent
    }
    ZText {
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: qsTr("You're all set")
        font: ThemeManager.typography.display(24, Font.DemiBold)
        wrapMode: Text.Wrap
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(420, parent.width)
        spacing: 10
        Tip { text: qsTr("Press %1 in any app to dictate.").arg(root.vm.dictateShortcut) }
        Tip { text: qsTr("Select text and press %1 to ask AI to rewrite or answer.").arg(root.vm.askShortcut) }
        Tip { text: qsTr("Press Esc to cancel a recording.") }
        Tip { text: qsTr("Your History and Dictionary live in the sidebar.") }
    }
    ZText {
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(420, parent.width)
        horizontalAlignment: Text.AlignHCenter
        text: qsTr("Want to teach it your voice? Read a few lines and it learns how you say your words.")
        font: ThemeManager.typography.display(12.5, Font.Normal)
        color: ThemeManager.palette.ink3
        wrapMode: Text.Wrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
