import QtQuick
import Vocelle

// The 64-point tile at the top of a card: a symbol on a wash of its colour.
Rectangle {
    id: root
    property string symbol
    property color tint: ThemeManager.palette.accent
    property real wash: 0.14

    width: 64
    height: 64
    radius: 18
    color: ThemeManager.alpha(tint, wash)
    Symbol {
        anchors.centerIn: parent
        symbol: root.symbol
        color: root.tint
        size: 32
    }
}
