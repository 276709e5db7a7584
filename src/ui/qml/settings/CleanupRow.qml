import QtQuick
import Vocelle

// One row of the Cleanup page: the setting's label on the left and its
// control on the right; the control goes under the label where the label
// would keep too little room beside it.
Item {
    id: row
    property alias title: label.title
    property alias caption: label.caption
    property alias more: label.more
    default property alias control: slot.data
    readonly property bool stacked: width - slot.width - 16 < 110 * ThemeManager.comfort.textScale

    width: parent ? parent.width : implicitWidth
    implicitHeight: stacked ? label.implicitHeight + 8 + slot.height : Math.max(label.implicitHeight, slot.height)

    SettingLabel {
        id: label
        width: row.stacked ? row.width : row.width - slot.width - 16
        y: row.stacked ? 0 : (row.height - height) / 2
    }
    Item {
        id: slot
        x: row.stacked ? 0 : row.width - width
        y: row.stacked ? label.implicitHeight + 8 : (row.height - height) / 2
        width: childrenRect.width
        height: childrenRect.height
    }
}
