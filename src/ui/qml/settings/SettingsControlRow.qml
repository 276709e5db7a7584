import QtQuick
import QtQuick.Layouts
import Vocelle

// One labelled settings row: the label (a SettingLabel) on the left, the
// row's controls on the right. Where both do not fit side by side (a narrow
// window, large text), the controls go under the label and wrap. The
// controls are laid out in a row that flows: give them no anchors.
GridLayout {
    id: root
    property alias title: label.title
    property alias caption: label.caption
    property alias more: label.more
    property alias label: label
    default property alias controls: box.data
    // The controls side by side, unwrapped.
    readonly property real controlsWidth: {
        let sum = 0, shown = 0
        for (let i = 0; i < box.children.length; ++i) {
            const c = box.children[i]
            if (c.visible) {
                sum += c.width
                ++shown
            }
        }
        return sum + Math.max(0, shown - 1) * box.spacing
    }
    // The label keeps room for a few words beside the controls, or they move under it.
    readonly property bool stacked: controlsWidth + columnSpacing + 150 * ThemeManager.comfort.textScale > width

    width: parent ? parent.width : implicitWidth
    columns: stacked ? 1 : 2
    columnSpacing: 12
    rowSpacing: 8

    SettingLabel {
        id: label
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignVCenter
    }
    Flow {
        id: box
        objectName: "controls"
        Layout.fillWidth: root.stacked
        Layout.preferredWidth: root.stacked ? -1 : root.controlsWidth
        Layout.alignment: root.stacked ? Qt.AlignLeft : Qt.AlignVCenter | Qt.AlignRight
        spacing: 8
    }
}
