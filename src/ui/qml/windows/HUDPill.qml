import QtQuick
import Vocelle

// The look every pill shares: a rounded shape in the background colour with
// a faint rim. Where a compositor blends the window its rounded edges are
// smooth; otherwise the window is cut to this shape. Either way the body is
// opaque: the text of a window under it would show through any
// translucency and muddle the pill's own words and symbols.
Rectangle {
    id: root
    property bool translucent: true
    default property alias content: holder.data
    property real leftPadding: 0
    property real topPadding: 0

    color: ThemeManager.palette.bg
    border.width: 1
    border.color: ThemeManager.palette.dark ? Qt.rgba(1, 1, 1, 0.08) : Qt.rgba(0, 0, 0, 0.12)
    antialiasing: true

    Item {
        id: holder
        x: root.leftPadding
        y: root.topPadding
        width: root.width - 2 * root.leftPadding
        height: root.height - 2 * root.topPadding
    }
}
