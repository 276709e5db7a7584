import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vocelle

SettingsPage {
    id: page
    objectName: "about"
    title: qsTr("About")
    blurb: qsTr("Your version, updates, and help when something goes wrong.")

    // The legal document whose sheet is open: "" for none.
    property string legalDoc: ""
    readonly property bool holdsWork: legalDoc.length > 0 // an open sheet keeps the window here
    property bool diagnosticsCopied: false

    AboutSettingsModel {
        id: vm
        session: DictationModel
    }
    Connections {
        target: AppDelegate
        function onCloseSheets() { page.legalDoc = "" }
    }

    function copyDiagnostics() {
        if (!Pasteboard.copy(Diagnostics.report()))
            return
        diagnosticsCopied = true
        vm.announceCopied()
        copiedReset.createObject(page).start()
    }
    function emailSupport() {
        const url = Diagnostics.mailUrl(Diagnostics.report())
        if (url.toString().length > 0)
            Qt.openUrlExternally(url)
    }
    Component {
        id: copiedReset
        Timer {
            interval: 2500
            onTriggered: {
                page.diagnosticsCopied = false
                destroy()
            }
        }
    }

    SettingsSection {
        objectName: "updates"
        title: qsTr("Updates")

        Column {
            width: parent.width
            spacing: 4
            RowLayout {
                width: parent.width
                spacing: 12
                // A newer Vocelle installed while this one runs: a restart
                // finishes the update.
                ZText {
                    objectName: "restartLine"
                    Layout.fillWidth: true
                    visible: InstalledUpdate.ready
                    text: AppDelegate.restartWaiting ? qsTr("Restarting once this dictation is done")
                                                     : qsTr("Restart to finish updating")
                    font: ThemeManager.typography.display(13, Font.DemiBold)
                    color: ThemeManager.palette.accent
                    wrapMode: Text.Wrap
                }
                ZText {
                    objectName: "versionLine"
                    Layout.fillWidth: true
                    visible: !vm.updateAvailable && !InstalledUpdate.ready
                    text: vm.versionText
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                ZText {
                    id: updateLink
                    objectName: "updateLink"
                    Layout.fillWidth: true
                    visible: vm.updateAvailable && !InstalledUpdate.ready
                    text: vm.updateText
                    font: ThemeManager.typography.display(13, Font.DemiBold)
                    color: ThemeManager.palette.accent
                    // A link the keyboard reaches too: Return or Space opens it.
                    activeFocusOnTab: true
                    Accessible.role: Accessible.Link
                    Accessible.name: text
                    Accessible.focusable: true
                    Accessible.onPressAction: Qt.openUrlExternally(vm.downloadUrl)
                    Keys.onReturnPressed: Qt.openUrlExternally(vm.downloadUrl)
                    Keys.onEnterPressed: Qt.openUrlExternally(vm.downloadUrl)
                    Keys.onSpacePressed: Qt.openUrlExternally(vm.downloadUrl)
                    Rectangle {
                        x: -3
                        y: -2
                        width: Math.min(updateLink.contentWidth, updateLink.width) + 6
                        height: updateLink.height + 4
                        radius: 4
                        color: "transparent"
                        visible: updateLink.activeFocus
                        border.width: 2
                        border.color: ThemeManager.palette.accent
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: Qt.openUrlExternally(vm.downloadUrl)
                    }
                }
                Row {
                    spacing: 8
                    BusyIndicator {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: vm.updateChecking
                        running: visible
                        width: 18
                        height: 18
                    }
                    SettingsButton {
                        objectName: "checkNow"
                        visible: !InstalledUpdate.ready
                        text: vm.updateChecking ? qsTr("Checking…") : qsTr("Check now")
                        enabled: !vm.updateChecking
                        onClicked: vm.checkNow()
                    }
                    SettingsButton {
                        objectName: "restart"
                        visible: InstalledUpdate.ready
                        // Already asked for: the line beside it says when.
                        enabled: !AppDelegate.restartWaiting
                        highlighted: true
                        text: qsTr("Restart")
                        onClicked: InstalledUpdate.restart()
                    }
                }
            }
            // What "Check now" found when there is nothing to install, and
            // which version still runs once a newer one is installed.
            ZText {
                objectName: "checkResult"
                width: parent.width
                visible: text.length > 0
                text: InstalledUpdate.ready ? vm.runningVersionText : vm.checkResult
                font: ThemeManager.typography.display(11.5, Font.Normal)
                color: ThemeManager.palette.ink3
                wrapMode: Text.Wrap
            }
        }
        SettingsSwitchRow {
            title: qsTr("Check automatically")
            caption: vm.checkCaption
            more: vm.checkExplanation
            checked: vm.checkForUpdates
            onToggled: on => vm.checkForUpdates = on
        }
        SettingsSwitchRow {
            title: qsTr("Get beta versions early")
            caption: qsTr("New features before they've had a full round of testing.")
            more: qsTr("Turning this back off leaves you on the beta you already installed until the next stable release passes it.")
            checked: vm.betaUpdates
            onToggled: on => vm.betaUpdates = on
        }
    }

    SettingsSection {
        objectName: "help"
        title: qsTr("Help")

        SettingsControlRow {
            title: qsTr("Having trouble?")
            caption: qsTr("Diagnostics hold your version and setup, never dictation text.")
            more: PlatformWording.aboutDiagnosticsMore
            SettingsButton {
                objectName: "copyDiagnostics"
                text: page.diagnosticsCopied ? qsTr("Copied ✓") : qsTr("Copy diagnostics")
                onClicked: page.copyDiagnostics()
            }
            SettingsButton {
                text: qsTr("Email support…")
                onClicked: page.emailSupport()
            }
        }
        SettingsControlRow {
            title: qsTr("First-run setup")
            caption: qsTr("The welcome steps: permissions, typeface and your words.")
            SettingsButton {
                objectName: "runSetupAgain"
                text: qsTr("Run setup again")
                onClicked: vm.runSetupAgain()
            }
        }
        SettingsControlRow {
            title: qsTr("Legal")
            SettingsButton {
                objectName: "privacyPolicy"
                text: qsTr("Privacy Policy")
                onClicked: page.legalDoc = "Privacy Policy"
            }
            SettingsButton {
                objectName: "termsOfUse"
                text: qsTr("Terms of Use")
                onClicked: page.legalDoc = "Terms of Use"
            }
        }
    }

    Loader {
        id: legal
        active: page.legalDoc.length > 0
        sourceComponent: Component {
            LegalSheet {
                objectName: "legalSheet"
                transientParent: page.Window.window
                heading: page.legalDoc
                text: page.legalDoc === "Terms of Use" ? vm.termsText : vm.privacyText
                visible: true
                onClosing: page.legalDoc = ""
                Component.onCompleted: requestActivate()
            }
        }
    }
}
