import QtQuick
import QtQuick.Controls
import Vocelle

SettingsPage {
    id: page
    objectName: "appearance"
    title: qsTr("Appearance")
    blurb: qsTr("Theme, typeface and spacing. Changes apply to the whole app straight away.")

    AppearanceSettingsModel {
        id: vm
        manager: ThemeManager
    }

    // The sliders' labels share one column, as wide as the widest of them
    // at the current text size and spacing.
    FontMetrics {
        id: labelMetrics
        font: ThemeManager.typography.display(12.5, Font.Normal)
    }
    readonly property real labelColumn: {
        labelMetrics.font // measured again whenever the font changes
        return Math.ceil(Math.max(96 * ThemeManager.comfort.textScale, labelMetrics.advanceWidth(qsTr("Text size")),
                                  labelMetrics.advanceWidth(qsTr("Letter spacing")),
                                  labelMetrics.advanceWidth(qsTr("Line spacing")))) + 2
    }

    // A label, its slider and the value in words on one line; where the
    // slider would be left too short to work (large text, wide spacing, a
    // narrow window), the slider takes a line of its own under them.
    component ComfortSlider: Item {
        id: row
        property string label
        property real value
        property real from
        property real to
        property real step
        property string display
        signal changed(real value)
        readonly property real valueWidth: 62 * ThemeManager.comfort.textScale
        readonly property real spacing: 10
        readonly property bool stacked: width - page.labelColumn - valueWidth - 2 * spacing < 160
        width: parent ? parent.width : implicitWidth
        implicitHeight: stacked ? Math.max(name.implicitHeight, shown.implicitHeight) + 4 + slider.implicitHeight
                                : Math.max(name.implicitHeight, slider.implicitHeight, shown.implicitHeight)
        ZText {
            id: name
            objectName: "sliderLabel"
            y: row.stacked ? 0 : (row.height - height) / 2
            width: row.stacked ? row.width - row.valueWidth - row.spacing : page.labelColumn
            text: row.label
            font: ThemeManager.typography.display(12.5, Font.Normal)
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        SettingsSlider {
            id: slider
            objectName: "comfortSlider"
            x: row.stacked ? 0 : page.labelColumn + row.spacing
            y: row.stacked ? Math.max(name.height, shown.height) + 4 : (row.height - height) / 2
            width: row.stacked ? row.width : row.width - page.labelColumn - row.valueWidth - 2 * row.spacing
            from: row.from
            to: row.to
            stepSize: row.step
            shown: row.value
            spoken: row.display
            Accessible.name: row.label
            onPicked: v => row.changed(v)
        }
        ZText {
            id: shown
            x: row.width - width
            y: row.stacked ? 0 : (row.height - height) / 2
            width: row.valueWidth
            horizontalAlignment: Text.AlignRight
            text: row.display
            font: ThemeManager.typography.mono(11.5, Font.DemiBold)
            color: ThemeManager.palette.accent
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    SettingsSection {
        objectName: "theme"
        title: qsTr("Theme")

        SettingsPickerRow {
            title: qsTr("Theme")
            caption: vm.themeDescription
            more: qsTr("“High Contrast” keeps every text color at WCAG AA (at least 4.5:1) on its background.")
            choices: vm.themeOptions
            value: vm.theme
            onPicked: v => vm.theme = v
        }
        Row {
            id: swatches
            width: parent.width
            spacing: 6
            Accessible.ignored: true
            readonly property var colors: [ThemeManager.palette.bg, ThemeManager.palette.card, ThemeManager.palette.ink,
                                           ThemeManager.palette.accent, ThemeManager.palette.plum, ThemeManager.palette.warn]
            Repeater {
                model: swatches.colors
                delegate: Rectangle {
                    required property color modelData
                    width: (swatches.width - 5 * swatches.spacing) / 6
                    height: 26
                    radius: 5
                    color: modelData
                    border.width: 1
                    border.color: ThemeManager.palette.line
                }
            }
        }
        SettingNote {
            visible: ThemeManager.systemIncreasedContrast
            symbol: "circle.lefthalf.filled"
            text: PlatformWording.appearanceHighContrastNote
        }
    }

    SettingsSection {
        objectName: "typeface"
        title: qsTr("Typeface")

        SettingsPickerRow {
            title: qsTr("Font")
            caption: vm.fontDescription
            more: qsTr("Every option is a normal UI font chosen for open shapes and letters you can't mistake for each other. Pick whichever is easiest on your eyes.")
            choices: vm.fontOptions
            value: vm.font
            onPicked: v => vm.font = v
        }
        Flow {
            width: parent.width
            spacing: 18
            topPadding: 2
            bottomPadding: 2
            Repeater {
                model: [["Il1", qsTr("look-alikes")], ["bdpq", qsTr("mirror pairs")], ["0O", qsTr("zero vs oh")], ["rn m", qsTr("rn vs m")]]
                delegate: Column {
                    required property var modelData
                    spacing: 2
                    Accessible.role: Accessible.StaticText
                    Accessible.name: modelData[0] + ", " + modelData[1]
                    ZText {
                        text: modelData[0]
                        font: ThemeManager.typography.display(19, Font.Normal)
                        Accessible.ignored: true
                    }
                    ZText {
                        text: modelData[1]
                        font: ThemeManager.typography.tracked(ThemeManager.typography.mono(9, Font.Medium), 1)
                        color: ThemeManager.palette.ink3
                        Accessible.ignored: true
                    }
                }
            }
        }
    }

    SettingsSection {
        objectName: "readingComfort"
        title: qsTr("Reading comfort")

        ComfortSlider {
            label: qsTr("Text size")
            from: 0.9; to: 1.5; step: 0.05
            value: vm.textScale
            display: vm.textSizeText
            onChanged: v => vm.textScale = v
        }
        ComfortSlider {
            label: qsTr("Letter spacing")
            from: 0; to: 1.5; step: 0.1
            value: vm.letterSpacing
            display: vm.letterSpacingText
            onChanged: v => vm.letterSpacing = v
        }
        ComfortSlider {
            label: qsTr("Line spacing")
            from: 0; to: 8; step: 0.5
            value: vm.lineSpacing
            display: vm.lineSpacingText
            onChanged: v => vm.lineSpacing = v
        }
        SettingsSwitchRow {
            title: qsTr("Bolder text")
            checked: vm.bolderText
            onToggled: on => vm.bolderText = on
        }
        Rectangle {
            width: parent.width
            height: preview.implicitHeight + 22
            radius: 8
            color: ThemeManager.palette.cardHi
            border.width: 1
            border.color: ThemeManager.palette.line
            Column {
                id: preview
                x: 11
                y: 11
                width: parent.width - 22
                spacing: 5
                CapsLabel {
                    text: qsTr("Preview")
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                ZText {
                    width: parent.width
                    text: PlatformWording.appearanceSampleText
                    font: ThemeManager.typography.display(13, Font.Normal)
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }
        SettingsControlRow {
            title: qsTr("Spacing and size")
            caption: PlatformWording.appearanceTextSizeCaption
            more: qsTr("Crowded letters and tight lines are what make the eye lose its place, so these often help more than the font itself does. They apply to the main window, the dictation pill, and the Ask AI and Brainstorm windows.")
            SettingsButton {
                objectName: "resetComfort"
                text: qsTr("Reset to standard")
                enabled: !vm.standardComfort
                onClicked: vm.resetComfort()
            }
        }
    }
}
