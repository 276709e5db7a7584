import QtQuick
import QtQuick.Controls
import Vocelle

// The main window's sidebar: the brand, the twelve screens in three groups,
// the card with the dictation shortcut, and the way out: Quit (the tray's
// Quit, for desktops that show no tray) and, once a newer Vocelle is
// installed, the restart that finishes the update.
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

    // The brand on top, the screens, the shortcut card and the commands at
    // the bottom. When
    // they do not all fit (large text, a short window) the whole column
    // scrolls as one, so no row hides under the brand or the card.
    Flickable {
        id: list
        objectName: "screenList"
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, column.implicitHeight)
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        readonly property bool overflows: height > 0 && column.implicitHeight > height
        ScrollBar.vertical: ScrollBar {
            policy: list.overflows ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        }

        // Scrolls so `item` shows whole, with a little room around it.
        function ensureVisible(item) {
            const top = item.mapToItem(list.contentItem, 0, 0).y
            if (top - 4 < contentY)
                contentY = Math.max(0, top - 4)
            else if (top + item.height + 4 > contentY + height)
                contentY = Math.min(contentHeight - height, top + item.height - height + 4)
        }

        Item {
            id: column
            width: list.width
            height: list.contentHeight
            // The card and the commands sit at the bottom while there is
            // room, else right under the screens.
            implicitHeight: groupsColumn.y + groupsColumn.height + shortcut.height
            readonly property real rowWidth: width - 16 - (list.overflows ? 8 : 0)

            // Brand header.
            Row {
                id: brand
                x: 16
                y: 12
                width: column.width - 32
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

            Column {
                id: groupsColumn
                y: brand.y + brand.height + 6
                width: column.width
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
                                width: column.rowWidth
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

            // The shortcut card.
            Item {
                id: shortcut
                objectName: "shortcutCard"
                y: Math.max(groupsColumn.y + groupsColumn.height, column.height - height)
                width: column.width - (list.overflows ? 8 : 0)
                height: commands.y + commands.height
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
                Column {
                    id: commands
                    x: 8
                    y: card.y + card.height + 4
                    width: parent.width - 16
                    bottomPadding: 6
                    spacing: 2
                    SidebarButton {
                        objectName: "restartButton"
                        width: parent.width
                        visible: InstalledUpdate.ready
                        accent: true
                        symbol: "arrow.triangle.2.circlepath"
                        // Shown short: the whole sentence takes three lines
                        // here.
                        text: AppDelegate.restartWaiting ? qsTr("Restarting after this dictation")
                                                         : qsTr("Restart to finish updating")
                        Accessible.name: AppDelegate.restartWaiting ? qsTr("Restarting once this dictation is done") : text
                        onClicked: InstalledUpdate.restart()
                    }
                    SidebarButton {
                        objectName: "quitButton"
                        width: parent.width
                        symbol: "power"
                        text: qsTr("Quit Vocelle")
                        hint: qsTr("Ctrl+Q")
                        onClicked: AppDelegate.requestQuit()
                    }
                }
            }
        }
    }
}
