import QtQuick
import Vocelle

// Whether the app is recording, working or at rest, as a small capsule. At
// rest it says the speech model's word, as every screen says it: "Ready"
// only while a model serves; before, that it loads or downloads, or that
// there is none.
Item {
    id: root
    property bool recording: false
    property bool busy: false
    property bool modelReady: true
    property bool modelFailed: false
    // The word at rest (the session's modelWord).
    property string rest: qsTr("Ready")

    readonly property bool noModel: !recording && !busy && !modelReady && modelFailed
    readonly property bool loading: !recording && !busy && !modelReady && !modelFailed
    readonly property bool live: recording || noModel
    readonly property bool working: busy || loading
    readonly property string word: recording ? qsTr("Recording") : busy ? qsTr("Working") : rest
    readonly property color dot: live ? ThemeManager.palette.live
                                : working ? ThemeManager.palette.accent : ThemeManager.palette.green
    readonly property color ink: live ? ThemeManager.palette.live
                                : working ? ThemeManager.palette.accent : ThemeManager.palette.ink2
    readonly property color bg: live ? ThemeManager.alpha(ThemeManager.palette.live, 0.15)
                                : working ? ThemeManager.alpha(ThemeManager.palette.accent, ThemeManager.palette.dark ? 0.16 : 0.14)
                                : ThemeManager.palette.cardHi
    readonly property color border: live ? ThemeManager.alpha(ThemeManager.palette.live, 0.32)
                                    : working ? ThemeManager.alpha(ThemeManager.palette.accent, 0.3)
                                    : ThemeManager.palette.line

    implicitWidth: row.implicitWidth + 26
    implicitHeight: row.implicitHeight + 14
    Accessible.role: Accessible.StaticText
    Accessible.name: qsTr("Status: ") + word

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: root.bg
        border.width: 1
        border.color: root.border
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 7
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 7
            height: 7
            radius: 3.5
            color: root.dot
        }
        ZText {
            anchors.verticalCenter: parent.verticalCenter
            text: root.word
            font: ThemeManager.typography.mono(12, Font.DemiBold)
            color: root.ink
            Accessible.ignored: true
        }
    }
}
