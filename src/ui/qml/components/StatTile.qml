import QtQuick
import Vocelle

// A figure of the statistics screen: the number in its tint, what it means,
// and a week-over-week chip when there is a change to show.
Item {
    id: root
    property string value
    property string label
    property color tint: ThemeManager.palette.ink
    property bool hasDelta: false
    property var delta: undefined

    implicitWidth: 150
    implicitHeight: column.implicitHeight + 30
    Accessible.role: Accessible.StaticText
    Accessible.name: value + ", " + label + (hasDelta ? ", " + Charts.changeSpoken(delta) : "")

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: ThemeManager.palette.card
        border.width: 1
        border.color: ThemeManager.palette.line
    }
    Column {
        id: column
        x: 16
        y: 15
        width: root.width - 32
        spacing: 6
        Item {
            width: parent.width
            implicitHeight: Math.max(valueText.implicitHeight, chip.visible ? chip.implicitHeight : 0)
            ZText {
                id: valueText
                objectName: "value"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - (chip.visible ? chip.implicitWidth + 4 : 0)
                text: root.value
                font: ThemeManager.typography.mono(21, Font.DemiBold)
                color: root.tint
                fontSizeMode: Text.HorizontalFit
                minimumPointSize: font.pointSize * 0.6
                elide: Text.ElideRight
                maximumLineCount: 1
                Accessible.ignored: true
            }
            DeltaChip {
                id: chip
                objectName: "deltaChip"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: root.hasDelta
                pct: root.delta
                Accessible.ignored: true
            }
        }
        ZText {
            objectName: "label"
            width: parent.width
            text: root.label
            font: ThemeManager.typography.display(11, Font.Normal)
            color: ThemeManager.palette.ink2
            wrapMode: Text.Wrap
            maximumLineCount: 2
            fontSizeMode: Text.Fit
            height: Math.min(implicitHeight, 2 * ThemeManager.typography.lineHeight(font) + 1)
            minimumPointSize: font.pointSize * 0.85
            elide: Text.ElideRight
            Accessible.ignored: true
        }
    }
}
