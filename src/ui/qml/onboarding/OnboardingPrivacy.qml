import QtQuick
import Vocelle

// The privacy step: what stays on this computer, and the only times Vocelle
// goes online.
Column {
    id: root
    required property OnboardingViewModel vm
    spacing: 16

    component PrivacyRow: Row {
        id: row
        property string symbol
        property string text
        width: parent.width
        spacing: 12
        Item {
            width: 22
            height: ThemeManager.typography.lineHeight(rowText.font) + 2
            Symbol {
                anchors.centerIn: parent
                symbol: row.symbol
                size: 14
                color: ThemeManager.palette.accent
            }
        }
        ZText {
            id: rowText
            width: row.width - 34
            text: row.text
            font: ThemeManager.typography.display(13.5, Font.Normal)
            color: ThemeManager.palette.ink2
            wrapMode: Text.Wrap
            lineHeightMode: Text.FixedHeight
            lineHeight: ThemeManager.typography.lineHeight(font) + 2
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 72
        height: 72
        radius: 20
        color: ThemeManager.alpha(ThemeManager.palette.accent, ThemeManager.palette.dark ? 0.16 : 0.14)
        Symbol {
            anchors.centerIn: parent
            symbol: "lock.shield.fill"
            size: 38
            color: ThemeManager.palette.accent
        }
    }
    ZText {
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: root.vm.privacyTitle
        font: ThemeManager.typography.display(22, Font.DemiBold)
        wrapMode: Text.Wrap
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(440, parent.width)
        topPadding: 4
        spacing: 13
        PrivacyRow { symbol: "cpu"; text: root.vm.privacyOnDevice }
        PrivacyRow {
            symbol: "eye.slash"
            text: qsTr("No audio, no text, and no analytics are ever sent anywhere. No account, no tracking — nothing.")
        }
        PrivacyRow {
            symbol: "arrow.triangle.2.circlepath"
            text: qsTr("Vocelle goes online for two things only: downloading the speech and language models once, when you first use them, and a quick check for a new version.")
        }
    }
}
