import QtQuick
import Vocelle

// A number tile: the figure, what it means, optionally in a tint.
Item {
    id: root
    property string value
    property string label
    property bool highlight: false
    property color tint: ThemeManager.palette.accent

    implicitWidth: 140
    implicitHeight: column.implicitHeight + 30
    Accessible.role: Accessible.StaticText
    Accessible.name: value + ", " + label

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: root.highlight ? ThemeManager.alpha(root.tint, 0.14) : ThemeManager.palette.card
        border.width: 1
        border.color: root.highlight ? ThemeManager.alpha(root.tint, 0.24) : ThemeManager.palette.line
    }
    Column {
        id: column
        x: 16
        y: 15
        width: root.width - 32
        spacing: 6
        ZText {
            id: valueText
            objectName: "value"
            width: parent.width
            text: root.value
            font: ThemeManager.typography.mono(21, Font.DemiBold)
            color: root.highlight ? root.tint : ThemeManager.palette.ink
            // Shrinks to 60 % of its size before it is cut short.
            fontSizeMode: Text.HorizontalFit
            minimumPointSize: font.pointSize * 0.6
            elide: Text.ElideRight
            maximumLineCount: 1
            Accessible.ignored: true
        }
        ZText {
            objectName: "label"
            width: parent.width
            text: root.label
            font: ThemeManager.typography.display(11, Font.Normal)
            color: ThemeManager.palette.ink2
            wrapMode: Text.Wrap
            maximumLineCount: 2
            // Wraps to a second line first, then shrinks to 80 %.
            fontSizeMode: Text.Fit
            height: Math.min(implicitHeight, 2 * ThemeManager.typography.lineHeight(font) + 1)
            minimumPointSize: font.pointSize * 0.8
            elide: Text.ElideRight
            Accessible.ignored: true
        }
    }
}
