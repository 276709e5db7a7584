import QtQuick
import Vocelle

// A note under a settings row, in the warning colour when it warns.
Row {
    id: root
    property string text
    property string symbol
    property bool warning: false
    readonly property color tint: warning ? ThemeManager.palette.warn : ThemeManager.palette.ink3

    spacing: 6
    width: parent ? parent.width : implicitWidth
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    Symbol {
        y: 2
        symbol: root.symbol
        size: ThemeManager.typography.scaled(12)
        color: root.tint
    }
    ZText {
        width: root.width - ThemeManager.typography.scaled(12) - root.spacing
        text: root.text
        font: ThemeManager.typography.display(12, Font.Medium)
        color: root.tint
        wrapMode: Text.Wrap
        Accessible.ignored: true
    }
}
