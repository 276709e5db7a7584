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
        id: bar
        width: parent.width
        from: 0
        to: 1
        value: root.fraction
        Accessible.name: root.text
        // Drawn in the theme's colours, in the main window and in sheets alike.
        background: Rectangle {
            implicitHeight: 6
            radius: height / 2
            color: ThemeManager.palette.cardHi
            border.width: 1
            border.color: ThemeManager.palette.line
        }
        contentItem: Item {
            implicitHeight: 6
            Rectangle {
                width: Math.max(bar.visualPosition * parent.width, height)
                height: parent.height
                radius: height / 2
                color: ThemeManager.palette.accent
            }
        }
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
