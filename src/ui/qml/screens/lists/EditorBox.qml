import QtQuick
import QtQuick.Controls
import Vocelle

// A multi-line entry field of a fixed height, on the raised card fill.
ScrollView {
    id: root
    property alias text: area.text
    property alias placeholderText: area.placeholderText
    property alias textFont: area.font
    property real fieldRadius: 8
    property string accessibleName
    readonly property alias editor: area

    clip: true
    background: Rectangle {
        radius: root.fieldRadius
        color: ThemeManager.palette.cardHi
        border.width: area.activeFocus ? 2 : 1
        border.color: area.activeFocus ? ThemeManager.palette.accent : ThemeManager.palette.lineHi
    }
    TextArea {
        id: area
        padding: 6
        font: ThemeManager.typography.display(13, Font.Normal)
        color: ThemeManager.palette.ink
        placeholderTextColor: ThemeManager.palette.ink3
        wrapMode: TextEdit.Wrap
        selectByMouse: true
        selectionColor: ThemeManager.alpha(ThemeManager.palette.accent, 0.35)
        selectedTextColor: ThemeManager.palette.ink
        background: null
        Accessible.name: root.accessibleName
    }
}
