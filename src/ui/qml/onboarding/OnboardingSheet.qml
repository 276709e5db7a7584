import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vocelle

// The first-run flow, as a fixed-size sheet over the main window: the
// progress capsules, the current step's content (scrolling when it is taller
// than the sheet) and the Back / Next row. `completed(calibrate)` says how
// the user finished; only the done step's two buttons end the flow.
SheetWindow {
    id: sheet
    signal completed(bool calibrate)

    // Named apart from the main window, so a screen reader and the window
    // list tell the two apart.
    title: qsTr("Welcome to Vocelle")
    width: 580
    height: 600
    minimumWidth: 580
    maximumWidth: 580
    minimumHeight: 600
    maximumHeight: 600
    // No button of the flow has a keyboard shortcut.
    returnAccepts: false
    // A sheet of one size: no maximize button. Where Qt would draw the title
    // bar itself, with buttons whatever the flags say, it has none, as the
    // desktop's own attached dialogs have none there. A close button the
    // window manager keeps puts the flow away for now (the main window).
    flags: WindowFrames.drawnByQt ? Qt.Dialog | Qt.FramelessWindowHint
                                  : Qt.Dialog | Qt.CustomizeWindowHint | Qt.WindowTitleHint

    readonly property alias model: flow
    readonly property bool onDone: flow.step === flow.stepCount - 1
    // Whether the step was changed from the keyboard: the next step's focus
    // then shows its ring.
    property bool byKeyboard: false

    // Each step opens with the keyboard on its first field, or else on its
    // default button (Next, Finish or Start dictating).
    function focusStep() {
        const step = stepContent.item
        const target = step && step.firstField ? step.firstField : onDone ? startButton : nextButton
        target.forceActiveFocus(byKeyboard ? Qt.TabFocusReason : Qt.OtherFocusReason)
    }

    // Shown again after it was put away: the keyboard goes back to the step.
    onVisibleChanged: if (visible) Qt.callLater(sheet.focusStep)

    // The last step's model state changes under the keyboard: the retry
    // comes and goes, and the focus follows it.
    Connections {
        target: sheet.onDone ? stepContent.item : null
        ignoreUnknownSignals: true
        function onFailedChanged() { Qt.callLater(sheet.focusStep) }
    }

    OnboardingViewModel {
        id: flow
        session: DictationModel
        manager: ThemeManager
        onFinished: calibrate => sheet.completed(calibrate)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // Progress: one capsule per step, the current one long.
        Row {
            id: progress
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 24
            spacing: 7
            Accessible.role: Accessible.StaticText
            Accessible.name: qsTr("Step %1 of %2").arg(flow.step + 1).arg(flow.stepCount)
            Repeater {
                model: flow.stepCount
                delegate: Rectangle {
                    required property int index
                    width: index === flow.step ? 22 : 7
                    height: 4
                    radius: 2
                    color: index <= flow.step ? ThemeManager.palette.accent
                                            : ThemeManager.alpha(ThemeManager.palette.ink3, 0.5)
                }
            }
        }

        Flickable {
            id: scroller
            objectName: "onboardingScroll"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentWidth: width
            contentHeight: frame.height
            boundsBehavior: contentHeight > height + 1 ? Flickable.DragAndOvershootBounds : Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {
                policy: scroller.contentHeight > scroller.height + 1 ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
            }

            Item {
                id: frame
                width: scroller.width
                height: Math.max(stepContent.implicitHeight, scroller.height - 20) + 20
                Loader {
                    id: stepContent
                    x: 42
                    width: parent.width - 84
                    anchors.verticalCenter: parent.verticalCenter
                    sourceComponent: sheet.steps[flow.step]
                    onLoaded: {
                        scroller.contentY = 0
                        Qt.callLater(sheet.focusStep)
                    }
                }
            }
        }

        // The navigation row.
        RowLayout {
            id: nav
            Layout.fillWidth: true
            Layout.leftMargin: 26
            Layout.rightMargin: 26
            Layout.topMargin: 20
            Layout.bottomMargin: 20
            spacing: 10

            AbstractButton {
                id: backButton
                visible: flow.step > 0
                text: qsTr("Back")
                focusPolicy: Qt.StrongFocus
                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.onPressAction: clicked()
                contentItem: ZText {
                    text: backButton.text
                    font: ThemeManager.typography.display(13, Font.Normal)
                    color: backButton.hovered ? ThemeManager.palette.ink2 : ThemeManager.palette.ink3
                }
                background: Rectangle {
                    color: "transparent"
                    radius: 4
                    border.width: backButton.visualFocus ? 2 : 0
                    border.color: ThemeManager.palette.ink
                }
                onClicked: {
                    sheet.byKeyboard = visualFocus
                    flow.back()
                }
            }
            Item { Layout.fillWidth: true }
            AbstractButton {
                id: calibrateButton
                objectName: "calibrateButton"
                visible: sheet.onDone
                // Held back until a speech model can hear the voice; the step says why.
                enabled: !stepContent.item || stepContent.item.canCalibrate !== false
                opacity: enabled ? 1 : 0.5
                text: qsTr("Calibrate my voice")
                leftPadding: 14
                rightPadding: 14
                topPadding: 9
                bottomPadding: 9
                focusPolicy: Qt.StrongFocus
                hoverEnabled: true
                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.description: enabled ? "" : stepContent.item.calibrateHeldBack
                Accessible.onPressAction: clicked()
                contentItem: ZText {
                    text: calibrateButton.text
                    font: ThemeManager.typography.display(13, Font.Medium)
                    color: ThemeManager.palette.ink2
                }
                background: Rectangle {
                    radius: 8
                    color: calibrateButton.hovered ? ThemeManager.palette.card : "transparent"
                    border.width: calibrateButton.visualFocus ? 2 : 1
                    border.color: calibrateButton.visualFocus ? ThemeManager.palette.ink : ThemeManager.palette.line
                }
                onClicked: {
                    sheet.byKeyboard = visualFocus
                    flow.finish(true)
                }
            }
            SheetButton {
                id: startButton
                objectName: "startButton"
                visible: sheet.onDone
                prominent: true
                text: sheet.onDone && stepContent.item && stepContent.item.finishTitle
                      ? stepContent.item.finishTitle : qsTr("Start dictating")
                verticalPadding: 9
                onClicked: flow.finish(false)
            }
            SheetButton {
                id: nextButton
                objectName: "nextButton"
                visible: !sheet.onDone
                prominent: true
                text: flow.nextTitle
                verticalPadding: 9
                onClicked: {
                    sheet.byKeyboard = visualFocus
                    flow.next()
                }
            }
        }
    }

    readonly property var steps: [welcome, readingStep, privacyStep, permissionsStep, industryStep, wordsStep, doneStep]
    Component { id: welcome; OnboardingWelcome { vm: flow } }
    Component { id: readingStep; OnboardingReading { vm: flow } }
    Component { id: privacyStep; OnboardingPrivacy { vm: flow } }
    Component { id: permissionsStep; OnboardingPermissions { vm: flow } }
    Component { id: industryStep; OnboardingIndustry { vm: flow } }
    Component { id: wordsStep; OnboardingWords { vm: flow } }
    Component { id: doneStep; OnboardingDone { vm: flow } }
}
