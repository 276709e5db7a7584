import QtQuick
import QtQuick.Controls
import Vocelle

// The main window's sidebar: the brand, the twelve screens in three groups,
// and the card with the dictation shortcut.
Rectangle {
    id: root
    // The chosen screen; -1 when no row is chosen (the detail shows Home).
    property int tab: Tab.home
    signal chosen(int tab)

    readonly property var groups: [
        { header: "", tabs: [
            { tab: Tab.home, title: qsTr("Home"), symbol: "house" },
            { tab: Tab.history, title: qsTr("History"), symbol: "clock.arrow.circlepath" },
            { tab: Tab.stats, title: qsTr("Stats"), symbol: "chart.bar" } ] },
        { header: qsTr("Your words"), tabs: [
            { tab: Tab.dictionary, title: qsTr("Dictionary"), symbol: "character.book.closed" },
            { tab: Tab.snippets, title: qsTr("Snippets"), symbol: "text.badge.plus" },
            { tab: Tab.training, title: qsTr("Training"), symbol: "graduationcap" } ] },
        { header: qsTr("Settings"), tabs: [
            { tab: Tab.general, title: qsTr("General"), symbol: "gearshape" },
            { tab: Tab.cleanup, title: qsTr("Cleanup"), symbol: "wand.and.stars" },
            { tab: Tab.dictating, title: qsTr("Dictating"), symbol: "mic" },
            { tab: Tab.appearance, title: qsTr("Appearance"), symbol: "paintpalette" },
            { tab: Tab.privacy, title: qsTr("Privacy & data"), symbol: "hand.raised" },
            { tab: Tab.about, title: qsTr("About"), symbol: "checkmark.seal" } ] }
    ]

    color: ThemeManager.palette.side

    // Brand header.
    Row {
        id: brand
        x: 16
        y: 12
        width: root.width - 32
        spacing: 11
        WaveMark {
            anchors.verticalCenter: parent.verticalCenter
            heights: [9, 18, 13, 22]
            // It moves while a dictation is heard or worked on.
            active: DictationModel.isRecording || DictationModel.busy
            colors: [ThemeManager.palette.accent, ThemeManager.palette.plum,
                     ThemeManager.palette.accent, ThemeManager.palette.plum]
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            ZText {
                text: "Vocelle"
                font: ThemeManager.typography.display(16, Font.DemiBold)
            }
            ZText {
                text: qsTr("VOICE → TEXT")
                font: ThemeManager.typography.tracked(ThemeManager.typography.mono(9, Font.Medium), 1.8)
                color: ThemeManager.palette.ink3
            }
        }
    }

    Flickable {
        id: list
        objectName: "screenList"
        anchors.top: brand.bottom
        anchors.topMargin: 6
        anchors.bottom: shortcut.top
        width: root.width
        contentHeight: groupsColumn.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        // At large text the list outgrows the window: say so, and keep the
        // chosen row in sight.
        ScrollBar.vertical: ScrollBar {
            policy: list.contentHeight > list.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        }

        function ensureVisible(item) {
            const top = item.mapToItem(groupsColumn, 0, 0).y
            if (top < contentY)
                contentY = Math.max(0, top - 4)
            else if (top + item.height > contentY + height)
                contentY = Math.min(contentHeight - height, top + item.height - height + 4)
        }

        Column {
            id: groupsColumn
            width: list.width
            topPadding: 4
            bottomPadding: 8
            spacing: 10
            Accessible.role: Accessible.List
            Accessible.name: qsTr("Screens")

            Repeater {
                model: root.groups
                Column {
                    id: group
                    required property var modelData
                    width: groupsColumn.width
                    spacing: 2
                    Accessible.role: Accessible.Grouping
                    Accessible.name: modelData.header

                    CapsLabel {
                        x: 18
                        visible: group.modelData.header.length > 0
                        text: group.modelData.header
                        bottomPadding: 4
                    }
                    Repeater {
                        model: group.modelData.tabs
                        SidebarRow {
                            required property var modelData
                            x: 8
                            width: group.width - 16 - (list.contentHeight > list.height ? 8 : 0)
                            title: modelData.title
                            symbol: modelData.symbol
                            selected: root.tab === modelData.tab
                            onActivated: toggle => root.chosen(toggle && selected ? -1 : modelData.tab)
                            onSelectedChanged: if (selected) Qt.callLater(list.ensureVisible, this)
                            Component.onCompleted: if (selected) Qt.callLater(list.ensureVisible, this)
                        }
                    }
                }
            }
        }
    }

    // The shortcut card.
    Item {
        id: shortcut
        anchors.bottom: parent.bottom
        width: root.width
        height: card.height + 24
        Rectangle {
            id: card
            x: 12
            y: 12
            width: parent.width - 24
            height: cardColumn.implicitHeight + 24
            radius: 11
            color: ThemeManager.palette.card
            border.width: 1
            border.color: ThemeManager.palette.line
            Column {
                id: cardColumn
                x: 12
                y: 12
                width: parent.width - 24
                spacing: 6
                CapsLabel {
                    width: parent.width
                    text: qsTr("DICTATE ANYWHERE")
                    wrapMode: Text.Wrap
                }
                Keycap {
                    objectName: "shortcutKeycap"
                    maximumWidth: parent.width
                    text: HotKeyText.string(DictationModel.config.hotKeyCode, DictationModel.config.hotKeyModifiers)
                }
                ZText {
                    width: parent.width
                    text: PlatformWording.shortcutTapOnly ? qsTr("Tap to start and stop — in any app.")
                                                          : qsTr("Hold to talk, or tap to toggle — in any app.")
                    font: ThemeManager.typography.display(11, Font.Normal)
                    color: ThemeManager.palette.ink2
                    wrapMode: Text.Wrap
                }
            }
        }
    }
}
