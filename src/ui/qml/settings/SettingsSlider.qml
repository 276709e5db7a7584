import QtQuick
import QtQuick.Controls
import Vocelle

// The slider of every settings page. It shows the stored value and hands on
// each change the user makes (a drag, the arrow keys, a screen reader's
// Increase) as `picked`; the stored value comes back through `shown`. Up and
// Down step as Right and Left do, Page Up and Page Down take a quarter of
// the range, Home and End go to its ends. The accessibility layer reads its
// range and its value in words, and the keyboard's focus wears a ring.
Slider {
    id: slider
    // The stored value.
    property real shown: from
    // The value in words, as a screen reader says it ("95%", "3.0 seconds").
    property string spoken
    signal picked(real value)

    snapMode: Slider.SnapAlways
    value: shown
    Accessible.description: spoken
    // The range as the accessibility layer reads it.
    readonly property real minimumValue: from
    readonly property real maximumValue: to

    function snapped(v) {
        return Math.min(to, Math.max(from, Math.round(v / stepSize) * stepSize))
    }
    // The stored value as the slider can show it (a stored value outside the
    // range sits at its end, and is not written back). Read afresh: a bound
    // copy could lag behind `shown` while the value follows it.
    function target() {
        return snapped(shown)
    }

    onValueChanged: {
        const v = snapped(value)
        if (Math.abs(v - target()) > stepSize / 2)
            picked(v)
    }
    Keys.onPressed: event => {
        const page = Math.max(stepSize, Math.round((to - from) / 4 / stepSize) * stepSize)
        const by = { [Qt.Key_Up]: stepSize, [Qt.Key_Down]: -stepSize,
                     [Qt.Key_PageUp]: page, [Qt.Key_PageDown]: -page }[event.key]
        let v
        if (event.key === Qt.Key_Home || event.key === Qt.Key_End)
            v = event.key === Qt.Key_Home ? from : to
        else if (by !== undefined)
            v = snapped(target() + by)
        else
            return
        event.accepted = true
        if (Math.abs(v - target()) > stepSize / 2)
            picked(v)
    }
    // The ring the keyboard's focus wears.
    Rectangle {
        objectName: "focusRing"
        anchors.fill: parent
        anchors.margins: -3
        radius: 6
        color: "transparent"
        border.width: 2
        border.color: ThemeManager.palette.accent
        visible: slider.visualFocus
    }
}
