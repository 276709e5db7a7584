import QtQuick
import QtQuick.Controls
import Vocelle

// One word pack: its switch, how many words it holds, and its word list
// when opened.
Column {
    id: entry
    required property string packId
    required property string name
    required property string packSymbol
    required property int wordCount
    required property bool on
    required property string words
    property bool open: false
    signal switched(string packId, bool on)
    signal toggleOpen(string packId)

    topPadding: 5
    bottomPadding: 5
    spacing: 6

    Item {
        id: line
        width: entry.width
        // The switch with its name unwrapped, measured apart from the switch
        // so the count's place does not feed back into it.
        readonly property real switchWidth: 30 + toggle.spacing + Math.ceil(nameWidth.advanceWidth)
        // The count beside the name, or under it where a narrow card has no room.
        readonly property bool roomy: icon.width + 10 + switchWidth + 10 + count.implicitWidth + 10
                                      + showWords.implicitWidth <= width
        TextMetrics { id: nameWidth; font: ThemeManager.typography.display(13.5, Font.Medium); text: entry.name }
        height: Math.max(toggle.height, showWords.implicitHeight) + (roomy ? 0 : count.implicitHeight + 2)
        Symbol {
            id: icon
            anchors.verticalCenter: parent.verticalCenter
            width: 18
            symbol: entry.packSymbol
            color: entry.on ? ThemeManager.palette.accent : ThemeManager.palette.ink3
            size: 15
        }
        Switch {
            id: toggle
            objectName: "packSwitch"
            anchors.left: icon.right
            anchors.leftMargin: 10
            anchors.verticalCenter: line.roomy ? parent.verticalCenter : undefined
            width: Math.min(line.switchWidth, line.width - icon.width - 20 - showWords.implicitWidth)
            checked: entry.on
            text: entry.name
            padding: 0
            spacing: 10
            Accessible.name: entry.name
            indicator: Rectangle {
                x: toggle.leftPadding
                anchors.verticalCenter: parent.verticalCenter
                implicitWidth: 30
                implicitHeight: 18
                radius: 9
                color: toggle.checked ? ThemeManager.palette.accent : ThemeManager.palette.cardHi
                border.width: 1
                border.color: toggle.visualFocus ? ThemeManager.palette.ink
                                                 : toggle.checked ? ThemeManager.palette.accent : ThemeManager.palette.lineHi
                Rectangle {
                    x: toggle.checked ? parent.width - width - 2 : 2
                    anchors.verticalCenter: parent.verticalCenter
                    width: 14
                    height: 14
                    radius: 7
                    color: toggle.checked ? ThemeManager.palette.accentInk : ThemeManager.palette.ink3
                    Behavior on x {
                        enabled: !ThemeManager.reduceMotion
                        NumberAnimation { duration: 120 }
                    }
                }
            }
            contentItem: ZText {
                leftPadding: toggle.indicator.width + toggle.spacing
                text: toggle.text
                font: ThemeManager.typography.display(13.5, Font.Medium)
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.Wrap
            }
            onToggled: entry.switched(entry.packId, checked)
        }
        ZText {
            id: count
            x: icon.width + 10 + (line.roomy ? line.switchWidth + 10 : 30 + toggle.spacing)
            y: line.roomy ? (line.height - height) / 2 : toggle.height + 2
            text: qsTr("%1 words").arg(entry.wordCount)
            font: ThemeManager.typography.mono(10.5, Font.Medium)
            color: ThemeManager.palette.ink3
        }
        AbstractButton {
            id: showWords
            objectName: "showWords"
            anchors.right: parent.right
            y: ((line.roomy ? line.height : toggle.height) - height) / 2
            text: entry.open ? qsTr("Hide words") : qsTr("Show words")
            Accessible.role: Accessible.Button
            Accessible.name: text + ", " + entry.name
            Accessible.onPressAction: clicked()
            padding: 2
            contentItem: ZText {
                text: showWords.text
                font: ThemeManager.typography.display(11.5, Font.Medium)
                color: ThemeManager.palette.ink2
                Accessible.ignored: true
            }
            background: Rectangle {
                radius: 4
                color: "transparent"
                border.width: showWords.visualFocus ? 2 : 0
                border.color: ThemeManager.palette.accent
            }
            onClicked: entry.toggleOpen(entry.packId)
        }
    }
    // The word list is made only while the pack is open.
    Loader {
        active: entry.open
        visible: active
        x: 28
        width: entry.width - 28
        sourceComponent: ScrollView {
            width: entry.width - 28
            height: Math.min(150, wordList.implicitHeight)
            clip: true
            ScrollBar.vertical.policy: ScrollBar.AsNeeded
            TextEdit {
                id: wordList
                width: entry.width - 28 - 12
                text: entry.words
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                font: ThemeManager.typography.mono(11.5, Font.Medium)
                color: ThemeManager.palette.ink2
                selectionColor: ThemeManager.alpha(ThemeManager.palette.accent, 0.35)
                textFormat: TextEdit.PlainText
                Accessible.name: qsTr("Words of %1").arg(entry.name)
            }
        }
    }
}
