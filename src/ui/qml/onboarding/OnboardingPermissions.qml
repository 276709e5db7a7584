import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vocelle

// The permissions step: the microphone and Accessibility, each granted,
// skipped (Accessibility only) or offered with its button. The grants are
// read again every 1.5 s while this step shows.
Column {
    id: root
    required property OnboardingViewModel vm
    spacing: 16

    component PermRow: Rectangle {
        id: row
        property string icon
        property string title
        property string sub
        property bool granted
        property string action
        property bool skipped: false
        property bool canSkip: false
        signal run()
        signal skip()

        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(460, root.width)
        height: line.implicitHeight + 28
        radius: 12
        color: ThemeManager.palette.card
        border.width: 1
        border.color: ThemeManager.palette.line

        RowLayout {
            id: line
            x: 14
            y: 14
            width: row.width - 28
            spacing: 13
            Item {
                Layout.preferredWidth: 26
                Layout.preferredHeight: 26
                Symbol {
                    anchors.centerIn: parent
                    symbol: row.icon
                    size: 17
                    color: row.granted ? ThemeManager.palette.green : ThemeManager.palette.accent
                }
            }
            Column {
                Layout.fillWidth: true
                spacing: 2
                ZText {
                    width: parent.width
                    text: row.title
                    font: ThemeManager.typography.display(14, Font.DemiBold)
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                ZText {
                    width: parent.width
                    text: row.sub
                    font: ThemeManager.typography.display(12, Font.Normal)
                    color: ThemeManager.palette.ink3
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
            // Granted.
            Row {
                visible: row.granted
                spacing: 5
                Accessible.role: Accessible.StaticText
                Accessible.name: row.title + ": " + qsTr("Granted")
                Symbol {
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "checkmark.circle.fill"
                    size: ThemeManager.typography.scaled(12)
                    color: ThemeManager.palette.green
                }
                ZText {
                    text: qsTr("Granted")
                    font: ThemeManager.typography.display(12, Font.Medium)
                    color: ThemeManager.palette.green
                    Accessible.ignored: true
                }
            }
            // Skipped, with the way back.
            Row {
                visible: !row.granted && row.skipped
                spacing: 13
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 5
                    Accessible.role: Accessible.StaticText
                    Accessible.name: row.title + ": " + qsTr("Skipped")
                    Symbol {
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "clock.arrow.circlepath"
                        size: ThemeManager.typography.scaled(12)
                        color: ThemeManager.palette.ink3
                    }
                    ZText {
                        text: qsTr("Skipped")
                        font: ThemeManager.typography.display(12, Font.Medium)
                        color: ThemeManager.palette.ink3
                        Accessible.ignored: true
                    }
                }
                SheetButton {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Grant")
                    verticalPadding: 4
                    horizontalPadding: 10
                    Accessible.description: row.title
                    onClicked: row.run()
                }
            }
            // Not yet: the grant button, and the way to skip.
            Column {
                visible: !row.granted && !row.skipped
                spacing: 5
                SheetButton {
                    anchors.right: parent.right
                    prominent: true
                    text: row.action
                    verticalPadding: 4
                    horizontalPadding: 10
                    Accessible.description: row.title
                    onClicked: row.run()
                }
                AbstractButton {
                    id: skipButton
                    visible: row.canSkip
                    anchors.right: parent.right
                    text: qsTr("Skip for now — you can grant this later")
                    focusPolicy: Qt.StrongFocus
                    Accessible.role: Accessible.Button
                    Accessible.name: text
                    Accessible.onPressAction: clicked()
                    contentItem: ZText {
                        text: skipButton.text
                        font: ThemeManager.typography.display(11, Font.Normal)
                        color: skipButton.hovered ? ThemeManager.palette.ink2 : ThemeManager.palette.ink3
                    }
                    background: Rectangle {
                        color: "transparent"
                        border.width: skipButton.visualFocus ? 1 : 0
                        border.color: ThemeManager.palette.ink
                    }
                    onClicked: row.skip()
                }
            }
        }
    }

    ZText {
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: qsTr("Two quick permissions")
        font: ThemeManager.typography.display(22, Font.DemiBold)
        wrapMode: Text.Wrap
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    ZText {
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(440, parent.width)
        horizontalAlignment: Text.AlignHCenter
        text: root.vm.permissionsLead
        font: ThemeManager.typography.display(13.5, Font.Normal)
        color: ThemeManager.palette.ink2
        wrapMode: Text.Wrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    PermRow {
        objectName: "microphoneRow"
        icon: "mic.fill"
        title: qsTr("Microphone")
        sub: qsTr("So it can hear your dictation.")
        granted: root.vm.micGranted
        action: qsTr("Grant")
        onRun: root.vm.grantMic()
    }
    PermRow {
        objectName: "accessibilityRow"
        icon: "accessibility"
        title: qsTr("Accessibility")
        sub: qsTr("So it can paste text into any app.")
        granted: root.vm.axGranted
        action: root.vm.accessibilityAction
        skipped: root.vm.axSkipped
        canSkip: true
        onRun: root.vm.openAccessibility()
        onSkip: root.vm.skipAccessibility()
    }
    Row {
        visible: root.vm.axSkipped && !root.vm.axGranted
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(440, root.width)
        spacing: 8
        Symbol {
            symbol: "doc.on.clipboard"
            size: ThemeManager.typography.scaled(12)
            color: ThemeManager.palette.ink3
        }
        ZText {
            width: parent.width - ThemeManager.typography.scaled(12) - 8
            text: root.vm.skippedNote
            font: ThemeManager.typography.display(12, Font.Normal)
            color: ThemeManager.palette.ink3
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
    ShortcutSetupNote {
        objectName: "shortcutSetup"
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(440, root.width)
        note: root.vm.shortcutSetupNote
        lines: root.vm.shortcutSetupLines
    }
    // Only while something is left to grant.
    ZText {
        objectName: "grantLater"
        visible: !(root.vm.micGranted && root.vm.axGranted)
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: qsTr("You can finish setup now and grant these whenever you're ready.")
        font: ThemeManager.typography.display(11.5, Font.Normal)
        color: ThemeManager.palette.ink3
        wrapMode: Text.Wrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
