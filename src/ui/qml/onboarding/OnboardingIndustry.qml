import QtQuick
import Vocelle

// The field-of-work step: one chip per field; the field's word pack, when
// it has one, is named under the grid. Nothing is stored until Next.
Column {
    id: root
    required property OnboardingViewModel vm
    spacing: 14

    ZText {
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: qsTr("What's your field?")
        font: ThemeManager.typography.display(22, Font.DemiBold)
        wrapMode: Text.Wrap
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    ZText {
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: qsTr("Your practice sentences will use the words your field gets mis-transcribed most.")
        font: ThemeManager.typography.display(13.5, Font.Normal)
        color: ThemeManager.palette.ink2
        wrapMode: Text.Wrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Grid {
        id: chips
        readonly property real maxWidth: Math.min(480, root.width)
        anchors.horizontalCenter: parent.horizontalCenter
        // Columns at least 150 wide, wider with larger text so names fit.
        readonly property real minWidth: 150 * Math.max(1, ThemeManager.comfort.textScale)
        columns: Math.max(1, Math.floor((maxWidth + spacing) / (minWidth + spacing)))
        spacing: 10
        readonly property real chipWidth: (maxWidth - (columns - 1) * spacing) / columns
        Repeater {
            model: root.vm.industries
            delegate: OnboardingChoice {
                id: chip
                required property string label
                required property string value
                required property string detail
                width: chips.chipWidth
                text: label
                selected: root.vm.industry === value
                leftPadding: 13
                rightPadding: 13
                topPadding: 11
                bottomPadding: 11
                onClicked: root.vm.industry = value
                contentItem: Row {
                    spacing: 9
                    Item {
                        width: 18
                        height: chipName.height
                        Symbol {
                            anchors.centerIn: parent
                            symbol: chip.detail
                            size: ThemeManager.typography.scaled(13)
                            color: chip.tint
                        }
                    }
                    ZText {
                        id: chipName
                        width: chip.availableWidth - 27
                        text: chip.label
                        font: ThemeManager.typography.display(13, Font.Medium)
                        color: chip.tint
                        fontSizeMode: Text.HorizontalFit
                        minimumPointSize: font.pointSize * 0.8
                        elide: Text.ElideRight
                    }
                }
            }
        }
    }
    ZText {
        objectName: "packNote"
        visible: text.length > 0
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(440, parent.width)
        horizontalAlignment: Text.AlignHCenter
        text: root.vm.packNote
        font: ThemeManager.typography.display(11.5, Font.Normal)
        color: ThemeManager.palette.ink3
        wrapMode: Text.Wrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
