import QtQuick
import QtQuick.Controls
import Vocelle

// A drop-down in the app's type and colours. Its list draws its own rows
// straight from `model`, and only while it is open: the box's own delegate
// model then never makes items, which on Qt 6.4 outlive the list they sit
// in when the page holding the box is destroyed, and crash the app.
ComboBox {
    id: control

    font: ThemeManager.typography.display(12.5, Font.Normal)

    // The text of one entry, as the box shows it.
    function entryText(index) {
        return control.textAt(index)
    }

    // The width of the widest entry's text, for a box that fits them all
    // (the box's own WidestText policy measures nothing here: it makes no
    // rows).
    readonly property real widestText: {
        metrics.font // measured again whenever the font changes
        let widest = 0
        for (let i = 0; i < count; ++i)
            widest = Math.max(widest, metrics.advanceWidth(textAt(i)))
        return Math.ceil(widest)
    }
    FontMetrics {
        id: metrics
        font: control.font
    }

    // A screen reader's Press opens the list.
    Accessible.onPressAction: if (enabled) control.popup.open()

    // Up, Down, Home and End choose only when pressed alone: a chord with
    // Super, Ctrl, Alt or Shift is someone else's (the window manager's
    // Super+Up), not a new choice.
    Keys.onPressed: event => {
        const moves = [Qt.Key_Up, Qt.Key_Down, Qt.Key_Home, Qt.Key_End]
        if (moves.indexOf(event.key) >= 0 && (event.modifiers & ~Qt.KeypadModifier) !== Qt.NoModifier)
            event.accepted = true
    }

    leftPadding: 0
    rightPadding: 0
    topPadding: 5
    bottomPadding: 5

    contentItem: ZText {
        leftPadding: 10
        rightPadding: control.indicator ? control.indicator.width + 10 : 10
        text: control.displayText
        font: control.font
        color: control.enabled ? ThemeManager.palette.ink : ThemeManager.palette.ink3
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    // A choice cut short in the box shows whole on hover and on focus.
    hoverEnabled: true
    ToolTip.visible: contentItem.truncated && (hovered || visualFocus) && !popup.visible
    ToolTip.delay: visualFocus ? 0 : 600
    ToolTip.text: displayText

    // The closed box is drawn as the app's other fields are: the raised
    // fill with a control outline, and the focus ring in the accent.
    indicator: Symbol {
        x: control.width - width - 10
        y: (control.height - height) / 2
        symbol: "chevron.up.chevron.down"
        color: control.enabled ? ThemeManager.palette.ink2 : ThemeManager.palette.ink3
        size: ThemeManager.typography.scaled(11)
    }
    background: Rectangle {
        implicitWidth: 120
        implicitHeight: 28
        radius: 7
        color: control.down || control.popup.visible ? ThemeManager.palette.line : ThemeManager.palette.cardHi
        border.width: control.visualFocus ? 2 : 1
        border.color: control.visualFocus ? ThemeManager.palette.accent : ThemeManager.palette.lineHi
        opacity: control.enabled ? 1 : 0.6
    }

    // The list is as wide as its widest row, but never wider than the
    // window, and kept inside it; a row too long for it wraps.
    popup: Popup {
        objectName: "dropDownList"
        y: control.height + 2
        width: Math.min(Math.max(control.width, list.widest + leftPadding + rightPadding),
                        control.Window.width > 0 ? control.Window.width - 2 * margins : Infinity)
        height: Math.min(list.contentHeight + topPadding + bottomPadding,
                         control.Window.height > 0 ? control.Window.height - 24 : list.contentHeight)
        margins: 8
        padding: 4
        background: Rectangle {
            color: ThemeManager.palette.cardHi
            border.color: ThemeManager.palette.line
            radius: 6
        }
        contentItem: ListView {
            id: list
            property real widest: 0
            clip: true
            implicitHeight: contentHeight
            // The rows exist only while the list shows.
            model: control.popup.visible ? control.count : 0
            currentIndex: control.highlightedIndex
            highlightMoveDuration: 0
            ScrollIndicator.vertical: ScrollIndicator { }
            delegate: ItemDelegate {
                id: row
                required property int index
                width: ListView.view.width
                text: control.entryText(index)
                font: control.font
                highlighted: control.highlightedIndex === index
                hoverEnabled: true
                Accessible.role: Accessible.ListItem
                Accessible.name: text
                Accessible.selected: control.currentIndex === index
                contentItem: ZText {
                    text: row.text
                    font: row.font
                    color: row.highlighted ? ThemeManager.palette.accentInk : ThemeManager.palette.ink
                    wrapMode: Text.Wrap
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    radius: 4
                    color: row.highlighted ? ThemeManager.palette.accent
                         : row.hovered ? ThemeManager.palette.line : "transparent"
                }
                Component.onCompleted: list.widest = Math.max(list.widest, implicitWidth)
                // Closing the list takes this row away: choose first.
                onClicked: {
                    const chosen = index
                    const box = control
                    box.currentIndex = chosen
                    box.activated(chosen)
                    box.popup.close()
                }
            }
        }
    }
}
