import QtQuick
import QtQuick.Controls
import Vocelle

// A model download: a bar at the fraction and the line that says what and
// how far.
Column {
    id: root
    property double fraction: 0
    property string text
    property real fontSize: 12
    spacing: 6

    ProgressBar {
        width: parent.width
        from: 0
        to: 1
        value: root.fraction
        palette.highlight: ThemeManager.palette.accent
        palette.dark: ThemeManager.palette.accent
        Accessible.name: root.text
    }
    ZText {
        width: parent.width
        text: root.text
        font: ThemeManager.typography.display(root.fontSize, Font.Normal)
        color: ThemeManager.palette.ink2
        wrapMode: Text.Wrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
