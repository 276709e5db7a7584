import QtQuick
import QtQuick.Controls
import Vocelle

// The "?" beside a setting: opens its longer explanation below the button,
// or above it when there is no room below, and always inside the window.
AbstractButton {
    id: root
    property string topic
    // `text` (the explanation) is the button's own text property.
    property alias shown: popover.visible
    readonly property real popoverWidth: 320 * ThemeManager.comfort.textScale
    readonly property alias popover: popover

    // The symbol at its size, with room round it for the ring.
    padding: 4
    implicitWidth: face.size + leftPadding + rightPadding
    implicitHeight: face.size + topPadding + bottomPadding
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    ToolTip.visible: hovered && !popover.visible
    ToolTip.delay: 600
    ToolTip.text: qsTr("More about this setting")
    Accessible.role: Accessible.Button
    Accessible.name: qsTr("More about ") + topic
    Accessible.description: text

    contentItem: Symbol {
        id: face
        symbol: "questionmark.circle"
        size: ThemeManager.typography.scaled(12) + 2
        color: ThemeManager.palette.ink3
    }
    // The focus ring, round the symbol.
    background: Rectangle {
        objectName: "focusRing"
        radius: width / 2
        color: "transparent"
        visible: root.visualFocus
        border.width: 2
        border.color: ThemeManager.palette.accent
    }
    onClicked: popover.visible ? popover.close() : popover.open()
    // The keyboard going on to another control takes the explanation away,
    // and so does Escape.
    onActiveFocusChanged: if (!activeFocus) popover.close()
    Keys.onEscapePressed: event => {
        event.accepted = popover.visible
        popover.close()
    }

    // A dialog only for its title: a screen reader names the popover by the
    // explanation it holds.
    Dialog {
        id: popover
        readonly property real gap: 4
        readonly property real edge: 8 // kept from the window's edges

        title: root.text
        header: null
        footer: null
        modal: false
        // The keyboard stays on the "?": Space again, Escape or Tab on close it.
        focus: false
        // A press on the button itself leaves the explanation to the
        // button's click, which closes it; a press anywhere else closes it.
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
        margins: edge
        width: root.popoverWidth + leftPadding + rightPadding
        padding: 14
        background: Rectangle {
            color: ThemeManager.palette.card
            border.width: 1
            border.color: ThemeManager.palette.line
            radius: 8
        }
        contentItem: Flickable {
            id: scroller
            implicitWidth: root.popoverWidth
            implicitHeight: explanation.implicitHeight
            contentWidth: width
            contentHeight: explanation.implicitHeight
            // Only a window too short for the whole text scrolls it.
            clip: contentHeight > height + 0.5
            interactive: clip
            boundsBehavior: Flickable.StopAtBounds
            ScrollIndicator.vertical: ScrollIndicator { }
            ZText {
                id: explanation
                objectName: "explanation"
                width: scroller.width
                text: root.text
                font: ThemeManager.typography.display(12.5, Font.Normal)
                wrapMode: Text.Wrap
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
        onAboutToShow: place()

        // Below the button when the whole text fits there, else above it
        // when it fits there, else on the roomier side, scrolling.
        function place() {
            const window = root.Window.window
            const windowWidth = window ? window.width : 10000
            const windowHeight = window ? window.height : 10000
            const at = root.mapToItem(null, 0, 0)
            const whole = explanation.implicitHeight + topPadding + bottomPadding
            const below = windowHeight - (at.y + root.height + gap) - edge
            const above = at.y - gap - edge
            let h = whole
            let top = root.height + gap
            if (whole > below) {
                if (whole <= above) {
                    top = -whole - gap
                } else if (above > below) {
                    h = above
                    top = -above - gap
                } else {
                    h = below
                }
            }
            height = h
            y = top
            x = Math.max(edge - at.x, Math.min(0, windowWidth - at.x - width - edge))
            scroller.contentY = 0
        }
    }
}
