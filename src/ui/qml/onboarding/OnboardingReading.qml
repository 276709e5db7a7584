import QtQuick
import QtQuick.Controls
import Vocelle

// The reading step: the interface typeface and two reading-comfort aids,
// each applied and stored the moment it is picked.
Column {
    id: root
    required property OnboardingViewModel vm
    spacing: 13

    // A toggle in the choices' look: a screen reader hears a check box,
    // checked while on. It shows the stored setting: a press only asks for
    // the change (`clicked`).
    component ComfortToggle: CheckBox {
        id: toggle
        property string symbol
        property bool selected: false
        readonly property color tint: selected ? ThemeManager.palette.accent : ThemeManager.palette.ink
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        checked: selected
        onToggled: checked = Qt.binding(() => toggle.selected)
        indicator: null
        Accessible.role: Accessible.CheckBox
        Accessible.name: text
        Accessible.checkable: true
        Accessible.checked: checked
        Accessible.onPressAction: clicked()
        background: ChoiceCard {
            selected: toggle.selected
            hovered: toggle.hovered
            ringed: toggle.visualFocus
        }
        leftPadding: 13
        rightPadding: 13
        topPadding: 10
        bottomPadding: 10
        contentItem: Row {
            spacing: 8
            Symbol {
                anchors.verticalCenter: parent.verticalCenter
                symbol: toggle.selected ? "checkmark.circle.fill" : "circle"
                size: 13
                color: toggle.tint
            }
            Symbol {
                anchors.verticalCenter: parent.verticalCenter
                symbol: toggle.symbol
                size: 12
                color: toggle.tint
                opacity: 0.7
            }
            ZText {
                anchors.verticalCenter: parent.verticalCenter
                width: toggle.availableWidth - 49
                text: toggle.text
                font: ThemeManager.typography.display(13, Font.Medium)
                color: toggle.tint
                fontSizeMode: Text.HorizontalFit
                minimumPointSize: font.pointSize * 0.8
                elide: Text.ElideRight
            }
        }
    }

    ZText {
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: qsTr("Make it easy to read")
        font: ThemeManager.typography.display(22, Font.DemiBold)
        wrapMode: Text.Wrap
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    ZText {
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(440, parent.width)
        horizontalAlignment: Text.AlignHCenter
        text: qsTr("Everything after this screen uses what you pick. Choose whichever is clearest — there's no wrong answer.")
        font: ThemeManager.typography.display(13.5, Font.Normal)
        color: ThemeManager.palette.ink2
        wrapMode: Text.Wrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Grid {
        id: cards
        readonly property real maxWidth: Math.min(460, root.width)
        anchors.horizontalCenter: parent.horizontalCenter
        columns: Math.max(1, Math.floor((maxWidth + spacing) / (150 + spacing)))
        spacing: 9
        readonly property real cardWidth: (maxWidth - (columns - 1) * spacing) / columns
        Repeater {
            model: root.vm.fonts
            delegate: OnboardingChoice {
                id: card
                required property string label
                required property string value
                required property string detail
                width: cards.cardWidth
                text: label
                selected: ThemeManager.font === value
                leftPadding: 12
                rightPadding: 12
                topPadding: 9
                bottomPadding: 9
                Accessible.description: detail
                onClicked: root.vm.chooseFont(value)
                contentItem: Column {
                    spacing: 1
                    ZText {
                        width: card.availableWidth
                        text: card.label
                        font: root.vm.cardFont(card.value, 13.5, Font.Medium)
                        color: card.tint
                        fontSizeMode: Text.HorizontalFit
                        minimumPointSize: font.pointSize * 0.8
                        elide: Text.ElideRight
                    }
                    ZText {
                        width: card.availableWidth
                        text: "Il1 bdpq 0O"
                        font: root.vm.cardFont(card.value, 11.5, Font.Normal)
                        color: card.selected ? ThemeManager.alpha(ThemeManager.palette.accent, 0.8)
                                             : ThemeManager.palette.ink3
                    }
                }
            }
        }
    }
    Row {
        id: comfort
        readonly property real maxWidth: Math.min(460, root.width)
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 10
        ComfortToggle {
            width: (comfort.maxWidth - comfort.spacing) / 2
            text: qsTr("Roomier spacing")
            symbol: "text.justify.left"
            selected: root.vm.roomierSpacing
            onClicked: root.vm.toggleRoomierSpacing()
        }
        ComfortToggle {
            width: (comfort.maxWidth - comfort.spacing) / 2
            text: qsTr("Larger text")
            symbol: "textformat.size"
            selected: root.vm.largerText
            onClicked: root.vm.toggleLargerText()
        }
    }
    ZText {
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: qsTr("Fine-tune the size, spacing and weight any time in Settings → Appearance.")
        font: ThemeManager.typography.display(11.5, Font.Normal)
        color: ThemeManager.palette.ink3
        wrapMode: Text.Wrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
