import QtQuick
import QtQuick.Controls
import Vocelle

// Settings → Cleanup: how a transcript is tidied before it lands. Settings
// are stored one key at a time as they change; custom styles are edited in
// the style editor, rules for apps here.
SettingsPage {
    id: page
    objectName: "cleanup"
    title: qsTr("Cleanup")
    blurb: qsTr("How your words are tidied before they land at your cursor.")

    readonly property var config: DictationModel.config
    property bool showStyles: false
    readonly property bool holdsWork: showStyles // an open sheet keeps the window here

    CleanupSettingsModel {
        id: vm
        session: DictationModel
    }
    // The model's readiness is looked at again while the page shows (and its
    // window is neither hidden nor minimized).
    Timer {
        objectName: "availabilityPoll"
        interval: 2000
        repeat: true
        running: page.Window.visibility !== Window.Hidden && page.Window.visibility !== Window.Minimized
        onTriggered: vm.refreshAvailability()
    }

    // ---- Style ----------------------------------------------------------
    SettingsSection {
        objectName: "styleSection"
        title: qsTr("Style")

        SettingNote {
            objectName: "modelNote"
            visible: !vm.modelAvailable
            warning: true
            symbol: "exclamationmark.triangle.fill"
            text: vm.unavailableNote()
        }
        CleanupRow {
            title: qsTr("Style")
            more: PlatformWording.cleanupRunsOnDevice
                  + "\n\n"
                  + qsTr("You can also change style from the tray menu, or flip between your last two with the Switch cleanup style shortcut in Settings \u2192 General.")
            CleanupStylePicker {
                objectName: "stylePicker"
                title: qsTr("Style")
                current: page.config.cleanupMode
                options: vm.styleOptions(current, vm.styles)
                label: vm.styleLabel(current, vm.styles)
                onChosen: mode => vm.chooseStyle(mode)
            }
        }
        CleanupRow {
            title: qsTr("Custom styles")
            caption: vm.customStylesCaption(page.config.cleanupMode, vm.styles)
            more: qsTr("A custom style is a set of cleanup instructions you write and name: one for client email, one for Slack, one for meeting notes. Choosing one in the Style list replaces the built-in instructions.")
            SettingsButton {
                objectName: "manageStyles"
                text: qsTr("Manage\u2026")
                Accessible.name: qsTr("Manage custom styles")
                onClicked: page.showStyles = true
            }
        }
        CleanupRow {
            title: qsTr("Spelling")
            more: qsTr("Spelling is applied during cleanup, so it doesn't change anything on the Raw style or on quick dictations that skip cleanup.")
            DropDown {
                id: spelling
                objectName: "spellingPicker"
                // Wide enough for the longest choice at any text size, as
                // the style picker above.
                width: Math.min(Math.max(widestText + leftPadding + rightPadding + contentItem.leftPadding
                                         + contentItem.rightPadding, 200), 300)
                textRole: "label"
                valueRole: "value"
                model: [
                    { value: "auto", label: vm.spellingLabel("auto") },
                    { value: "en-GB", label: vm.spellingLabel("en-GB") },
                    { value: "en-AU", label: vm.spellingLabel("en-AU") }
                ]
                currentIndex: Math.max(0, indexOfValue(page.config.spellingVariant))
                displayText: vm.spellingLabel(page.config.spellingVariant)
                Accessible.name: qsTr("Spelling")
                onActivated: index => {
                    DictationModel.update("spellingVariant", valueAt(index))
                    currentIndex = Qt.binding(() => Math.max(0, indexOfValue(page.config.spellingVariant)))
                }
            }
        }
        CleanupRow {
            title: qsTr("Adjust tone to the kind of app")
            caption: qsTr("A little more formal in mail and documents, more casual in chat.")
            more: PlatformWording.cleanupToneApps
                  + "\n\n"
                  + qsTr("This changes tone only. To use a different style or layout in an app, add a rule under Rules for apps.")
            SettingsSwitch {
                objectName: "contextTone"
                checked: page.config.contextTone
                Accessible.name: qsTr("Adjust tone to the kind of app")
                onToggled: {
                    DictationModel.update("contextTone", checked)
                    checked = Qt.binding(() => page.config.contextTone)
                }
            }
        }
    }

    // ---- Rules for apps --------------------------------------------------
    SettingsSection {
        objectName: "rulesSection"
        title: qsTr("Rules for apps")

        CleanupRow {
            title: qsTr("Use a different style in some apps")
            caption: qsTr("A rule replaces the style above whenever you dictate into that app.")
            more: PlatformWording.cleanupRulesMore
            SettingsSwitch {
                objectName: "perAppStyles"
                checked: page.config.perAppStyles
                Accessible.name: qsTr("Use a different style in some apps")
                onToggled: {
                    DictationModel.update("perAppStyles", checked)
                    checked = Qt.binding(() => page.config.perAppStyles)
                }
            }
        }
        Repeater {
            model: page.config.perAppStyles ? vm.appRules : null
            delegate: Item {
                id: ruleRow
                required property string bundleID
                required property string appName
                required property string mode
                objectName: "rule:" + bundleID
                width: parent.width
                // The app's name above its style where the two leave it too little room side by side.
                readonly property bool stacked: width - ruleControls.width - 16 < 120 * ThemeManager.comfort.textScale
                implicitHeight: stacked ? ruleName.implicitHeight + 6 + ruleControls.height
                                        : Math.max(ruleName.implicitHeight, ruleControls.height)

                ZText {
                    id: ruleName
                    y: ruleRow.stacked ? 0 : (parent.height - height) / 2
                    width: ruleRow.stacked ? parent.width : parent.width - ruleControls.width - 16
                    text: ruleRow.appName
                    elide: Text.ElideMiddle
                    maximumLineCount: 1
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Row {
                    id: ruleControls
                    anchors.right: parent.right
                    y: ruleRow.stacked ? ruleName.implicitHeight + 6 : (parent.height - height) / 2
                    spacing: 8
                    CleanupStylePicker {
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, ruleRow.width - 30)
                        title: qsTr("Style for ") + ruleRow.appName
                        current: ruleRow.mode
                        options: vm.styleOptions(current, vm.styles)
                        label: vm.styleLabel(current, vm.styles)
                        onChosen: chosen => vm.setRuleMode(ruleRow.bundleID, ruleRow.appName, chosen)
                    }
                    AbstractButton {
                        objectName: "removeRule"
                        anchors.verticalCenter: parent.verticalCenter
                        implicitWidth: 22
                        implicitHeight: 22
                        hoverEnabled: true
                        ToolTip.visible: hovered
                        ToolTip.delay: 600
                        ToolTip.text: qsTr("Remove this rule")
                        Accessible.role: Accessible.Button
                        Accessible.name: qsTr("Remove the rule for ") + ruleRow.appName
                        focusPolicy: Qt.StrongFocus
                        contentItem: Symbol {
                            symbol: "minus.circle"
                            size: 16
                            color: ThemeManager.palette.ink3
                        }
                        background: Rectangle {
                            radius: width / 2
                            color: "transparent"
                            visible: parent.visualFocus
                            border.width: 2
                            border.color: ThemeManager.palette.accent
                        }
                        onClicked: vm.removeRule(ruleRow.bundleID)
                    }
                }
            }
        }
        SettingsButton {
            id: addApp
            objectName: "addApp"
            visible: page.config.perAppStyles
            text: qsTr("Add an app\u2026")
            onClicked: appMenu.open()

            SettingsMenu {
                id: appMenu
                objectName: "appMenu"
                y: addApp.height
                onAboutToShow: page.fillAppMenu()
            }
        }
    }
    Component {
        id: appEntry
        MenuItem {
            property string bundleID
            property string appName
            // "&" shows as itself, not as a shortcut key's mark.
            text: appName.replace(/&/g, "&&")
            Accessible.name: appName
            font: ThemeManager.typography.display(12.5, Font.Normal)
            onTriggered: vm.addRule(bundleID, appName)
        }
    }
    Component {
        id: noApps
        MenuItem {
            text: qsTr("No other apps are open")
            enabled: false
            font: ThemeManager.typography.display(12.5, Font.Normal)
        }
    }
    // The running applications without a rule, looked up as the menu opens.
    function fillAppMenu() {
        while (appMenu.count > 0)
            appMenu.takeItem(0).destroy()
        const apps = vm.ruleCandidates()
        if (apps.length === 0)
            appMenu.addItem(noApps.createObject(null))
        for (let i = 0; i < apps.length; ++i)
            appMenu.addItem(appEntry.createObject(null, { bundleID: apps[i].bundleID, appName: apps[i].name }))
    }

    // ---- Quick dictations -------------------------------------------------
    SettingsSection {
        objectName: "quickSection"
        title: qsTr("Quick dictations")

        CleanupRow {
            title: qsTr("Skip cleanup on quick dictations")
            caption: qsTr("Short recordings paste straight from the transcript, so they land instantly.")
            more: qsTr("Raise the cutoff if you speak in short bursts; lower it if you tend to ramble or correct yourself mid-sentence. A short dictation with an obvious stumble in it is still cleaned up. Your Dictionary, Snippets and translation apply either way.")
            SettingsSwitch {
                objectName: "skipQuick"
                checked: page.config.shortDictationMs > 0
                Accessible.name: qsTr("Skip cleanup on quick dictations")
                onToggled: {
                    vm.setSkipQuick(checked)
                    checked = Qt.binding(() => page.config.shortDictationMs > 0)
                }
            }
        }
        Column {
            objectName: "cutoff"
            visible: page.config.shortDictationMs >= 1
            width: parent.width
            spacing: 4
            Row {
                width: parent.width
                spacing: 8
                ZText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Skip under")
                    font: ThemeManager.typography.display(12, Font.Normal)
                    color: ThemeManager.palette.ink2
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                SettingsSlider {
                    id: cutoff
                    objectName: "cutoffSlider"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - x - 38
                    from: 3
                    to: 20
                    stepSize: 1
                    shown: page.config.shortDictationMs / 1000
                    spoken: qsTr("%1 seconds").arg(Math.floor(page.config.shortDictationMs / 1000))
                    Accessible.name: qsTr("Skip cleanup under")
                    onPicked: v => vm.slideShortCutoff(v)
                }
                ZText {
                    objectName: "cutoffValue"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 30
                    horizontalAlignment: Text.AlignRight
                    text: Math.floor(page.config.shortDictationMs / 1000) + "s"
                    font: ThemeManager.typography.mono(12, Font.DemiBold)
                    color: ThemeManager.palette.accent
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
            ZText {
                objectName: "cutoffHint"
                width: parent.width
                text: vm.shortDictationHint(page.config.shortDictationMs)
                font: ThemeManager.typography.display(11, Font.Normal)
                color: ThemeManager.palette.ink3
                wrapMode: Text.Wrap
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }

    // ---- Finishing touches -------------------------------------------------
    SettingsSection {
        objectName: "formattingSection"
        title: qsTr("Finishing touches")

        CleanupRow {
            title: qsTr("Turn spoken punctuation into symbols")
            caption: qsTr("Say \u201cperiod\u201d or \u201cnew line\u201d and get the mark. Raw and Minimal styles only.")
            more: qsTr("Say \u201cperiod\u201d, \u201ccomma\u201d, \u201cquestion mark\u201d, \u201ccolon\u201d, \u201cdash\u201d, \u201copen quote\u201d, \u201cnew line\u201d or \u201cnew paragraph\u201d and Vocelle writes the mark instead of the word. It runs on the Raw and Minimal styles and on quick dictations that skip cleanup; the polished styles already do this while they rewrite.")
                  + "\n\n"
                  + qsTr("It matches whole words, so a sentence that really means the word, like \u201cthe Cretaceous period\u201d, is converted too. Leave this off if you dictate prose.")
            SettingsSwitch {
                objectName: "spokenPunctuation"
                checked: page.config.spokenPunctuation
                Accessible.name: qsTr("Turn spoken punctuation into symbols")
                onToggled: {
                    DictationModel.update("spokenPunctuation", checked)
                    checked = Qt.binding(() => page.config.spokenPunctuation)
                }
            }
        }
        CleanupExampleBox {
            objectName: "punctuationExample"
            visible: page.config.spokenPunctuation
            readonly property var example: vm.punctuationExample()
            say: example.say
            get: example.get
        }
        CleanupRow {
            title: qsTr("Start with a lowercase letter")
            more: qsTr("For terminals, chat boxes, commit messages and search fields, where a capital first letter is something you delete every time. An acronym, \u201cI\u201d, or a word from your Dictionary keeps its capital.")
            SettingsSwitch {
                objectName: "lowercaseFirst"
                checked: page.config.lowercaseFirst
                Accessible.name: qsTr("Start with a lowercase letter")
                onToggled: {
                    DictationModel.update("lowercaseFirst", checked)
                    checked = Qt.binding(() => page.config.lowercaseFirst)
                }
            }
        }
        CleanupRow {
            title: qsTr("Don't end with a period")
            more: qsTr("Drops the full stop at the very end of a dictation. A question mark or an exclamation point is always left alone.")
            SettingsSwitch {
                objectName: "noTrailingPeriod"
                checked: page.config.noTrailingPeriod
                Accessible.name: qsTr("Don't end with a period")
                onToggled: {
                    DictationModel.update("noTrailingPeriod", checked)
                    checked = Qt.binding(() => page.config.noTrailingPeriod)
                }
            }
        }
        CleanupExampleBox {
            objectName: "formatExample"
            visible: page.config.lowercaseFirst || page.config.noTrailingPeriod
            readonly property var example: vm.formatExample(page.config.lowercaseFirst, page.config.noTrailingPeriod)
            say: example.say
            get: example.get
        }
    }

    // The style editor, while it is open; the styles are read again when it closes.
    Loader {
        active: page.showStyles
        sourceComponent: CleanupStylesSheet {
            transientParent: page.Window.window
            visible: true
            // Read the styles first: unloading ends this handler.
            onClosing: {
                vm.reload()
                page.showStyles = false
            }
        }
    }
    Connections {
        target: AppDelegate
        function onCloseSheets() { page.showStyles = false }
    }
}
