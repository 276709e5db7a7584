import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vocelle

// A labelled picker over a ChoiceListModel that always shows the stored
// value: a choice only asks for the change (`picked`). Where the label and
// the picker do not fit side by side, the picker goes under the label.
GridLayout {
    id: root
    property alias title: label.title
    property alias caption: label.caption
    property alias more: label.more
    property var choices: null
    property string value
    property real pickerWidth: 220 * ThemeManager.comfort.textScale
    // The most of the row's width the picker takes.
    property real pickerShare: 0.65
    // What the closed picker shows, when not the chosen row's label.
    property string boxText: ""
    signal picked(string value)

    // Look-ups in the list. The list's revision is passed in so that the
    // bindings using them run again whenever the list changes: a refresh
    // adds, renames or drops rows while the stored value stays the same.
    function rowOf(value, revision) { return choices ? choices.indexOfValue(value) : -1 }
    function labelOf(row, revision) { return choices ? choices.labelAt(row) : "" }

    // The label keeps room for a few words beside the picker, or the picker moves under it.
    readonly property bool stacked: pickerWidth + columnSpacing + 150 * ThemeManager.comfort.textScale > width

    width: parent ? parent.width : implicitWidth
    columns: stacked ? 1 : 2
    columnSpacing: 12
    rowSpacing: 8

    SettingLabel {
        id: label
        Layout.fillWidth: true
        Layout.minimumWidth: root.stacked ? 0 : Math.min(120 * ThemeManager.comfort.textScale,
                                                         root.width * (1 - root.pickerShare) - root.columnSpacing)
        Layout.alignment: Qt.AlignVCenter
        color: root.enabled ? ThemeManager.palette.ink : ThemeManager.palette.ink3
    }
    DropDown {
        id: combo
        objectName: "control"
        Layout.alignment: root.stacked ? Qt.AlignLeft : Qt.AlignVCenter
        Layout.preferredWidth: root.pickerWidth
        Layout.maximumWidth: root.stacked ? root.width : root.width * root.pickerShare
        model: root.choices
        textRole: "label"
        valueRole: "value"
        currentIndex: root.rowOf(root.value, root.choices ? root.choices.revision : 0)
        displayText: root.boxText !== "" ? root.boxText
                                          : root.labelOf(currentIndex, root.choices ? root.choices.revision : 0)
        Accessible.name: root.title
        Accessible.description: root.caption
        onActivated: index => {
            const chosen = root.choices.valueAt(index)
            currentIndex = Qt.binding(() => root.rowOf(root.value, root.choices ? root.choices.revision : 0))
            root.picked(chosen)
        }
    }
}
