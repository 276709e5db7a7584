import QtQuick
import QtQuick.Controls
import Vocelle

// A style picker: a button showing the chosen style that opens a menu of
// the styles, the custom ones after a divider. `options` are the entries
// ({label, mode, divider}); choosing one emits `chosen(mode)`. A screen
// reader hears what it picks and the choice: "Style: Polished + bullets".
SettingsButton {
    id: picker
    property var options: []
    property string current
    property string label
    property string title
    readonly property alias menu: menu
    signal chosen(string mode)

    text: label.length > 0 ? label : " "
    implicitWidth: Math.min(Math.max(implicitContentWidth + leftPadding + rightPadding, 200), 300)
    font: ThemeManager.typography.display(12.5, Font.Normal)
    Accessible.name: title + ": " + label

    // The choice, then the mark with room between them at any text size.
    contentItem: Item {
        readonly property real gap: ThemeManager.typography.scaled(6)
        implicitWidth: face.implicitWidth + gap + mark.width
        implicitHeight: face.implicitHeight
        ZText {
            id: face
            objectName: "pickerText"
            width: parent.width - parent.gap - mark.width
            anchors.verticalCenter: parent.verticalCenter
            text: picker.label
            font: picker.font
            color: picker.enabled ? ThemeManager.palette.ink : ThemeManager.palette.ink3
            elide: Text.ElideRight
        }
        // The drop-downs' own mark, so the picker reads as one of them.
        Symbol {
            id: mark
            objectName: "pickerMark"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            symbol: "chevron.up.chevron.down"
            color: picker.enabled ? ThemeManager.palette.ink2 : ThemeManager.palette.ink3
            size: ThemeManager.typography.scaled(11)
        }
    }

    onClicked: menu.open()

    SettingsMenu {
        id: menu
        objectName: "styleMenu"
        y: picker.height
        onAboutToShow: picker.rebuild()
    }
    Component {
        id: entry
        MenuItem {
            property string mode
            property string label
            // "&" shows as itself, not as a shortcut key's mark.
            text: label.replace(/&/g, "&&")
            Accessible.name: label
            checkable: true
            font: ThemeManager.typography.display(12.5, Font.Normal)
            onTriggered: picker.chosen(mode)
        }
    }
    Component {
        id: separator
        MenuSeparator { }
    }

    // The menu's entries, made afresh each time it opens.
    function rebuild() {
        while (menu.count > 0)
            menu.takeItem(0).destroy()
        for (let i = 0; i < options.length; ++i) {
            const o = options[i]
            if (o.divider)
                menu.addItem(separator.createObject(null))
            else
                menu.addItem(entry.createObject(null, { label: o.label, mode: o.mode, checked: o.mode === current }))
        }
    }
}
