import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vocelle

// A labelled picker over a ChoiceListModel that always shows the stored
// value: a choice only asks for the change (`picked`).
RowLayout {
    id: root
    property alias title: label.title
    property alias caption: label.caption
    property alias more: label.more
    property var choices: null
    property string value
    property real pickerWidth: 220 * ThemeManager.comfort.textScale
    // The most of the row's width the picker takes.
    property real pickerShare: 0.65
    signal picked(string value)

    width: parent ? parent.width : implicitWidth
    spacing: 12

    SettingLabel {
        id: label
        Layout.fillWidth: true
        Layout.minimumWidth: Math.min(120 * ThemeManager.comfort.textScale, root.width * (1 - root.pickerShare) - root.spacing)
        Layout.alignment: Qt.AlignVCenter
        color: root.enabled ? ThemeManager.palette.ink : ThemeManager.palette.ink3
    }
    DropDown {
        id: combo
        Layout.alignment: Qt.AlignVCenter
        Layout.preferredWidth: root.pickerWidth
        Layout.maximumWidth: root.width * root.pickerShare
        model: root.choices
        textRole: "label"
        valueRole: "value"
        currentIndex: root.choices ? root.choices.indexOfValue(root.value) : -1
        displayText: root.choices ? root.choices.labelAt(currentIndex) : ""
        Accessible.name: root.title
        onActivated: index => {
            const chosen = root.choices.valueAt(index)
            currentIndex = Qt.binding(() => root.choices ? root.choices.indexOfValue(root.value) : -1)
            root.picked(chosen)
        }
    }
}
