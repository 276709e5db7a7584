import QtQuick
import QtQuick.Controls
import Vocelle

// The floating status pill: exactly one pill at a time, chosen from the
// session's state — the paste-fallback row, the learn row, the recording
// pill, the thinking pill, or the status line.
Item {
    id: root
    objectName: "hudView"

    // The session it follows (the application's, or a stand-in for tests).
    property var model: DictationModel
    // Set by the window's owner: whether a compositor blends the window.
    property bool translucent: true
    readonly property real s: ThemeManager.comfort.textScale
    readonly property bool livePreview: model && model.config ? model.config.hudLivePreview : false
    readonly property bool reduceMotion: ThemeManager.reduceMotion

    // Which pill shows: "pasteFallback", "learn", "recording", "thinking" or "status".
    readonly property string kind: {
        if (!model)
            return "status"
        if (model.pasteFallbackText !== null && model.pasteFallbackText !== undefined)
            return "pasteFallback"
        if (model.learnPrompt !== null && model.learnPrompt !== undefined)
            return "learn"
        if (model.isRecording)
            return "recording"
        if (model.busy)
            return "thinking"
        return "status"
    }
    // The shown pill's rectangle and corner radius, in this item's coordinates.
    readonly property rect pill: loader.item ? Qt.rect(loader.x, loader.y, loader.width, loader.height) : Qt.rect(0, 0, 0, 0)
    readonly property real pillRadius: loader.item ? loader.item.radius : 0

    width: 300 * s
    height: (livePreview ? 88 : 60) * s
    LayoutMirroring.enabled: false

    HUDViewModel {
        id: viewModel
    }

    Loader {
        id: loader
        anchors.centerIn: parent
        sourceComponent: ({
            pasteFallback: pasteFallbackPill,
            learn: learnPill,
            recording: recordingPill,
            thinking: thinkingPill,
            status: statusPill
        })[root.kind]
    }

    Component {
        id: statusPill
        HUDPill {
            objectName: "statusPill"
            translucent: root.translucent
            radius: 18
            width: Math.min(statusRow.implicitWidth + 30, root.width)
            height: statusRow.implicitHeight + 18
            Row {
                id: statusRow
                x: 15
                y: 9
                spacing: 9
                Symbol {
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "info.circle.fill"
                    color: ThemeManager.palette.accent
                    size: 15
                }
                ZText {
                    objectName: "statusLine"
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.model ? root.model.status : ""
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    font: ThemeManager.typography.display(13, Font.Medium)
                    color: ThemeManager.palette.ink2
                    // A long status (no speech model, and why) takes a second line.
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    width: Math.min(implicitWidth, root.width - 30 - 15 - 9)
                }
            }
        }
    }

    Component {
        id: recordingPill
        HUDPill {
            objectName: "recordingPill"
            translucent: root.translucent
            radius: 24
            width: recordingColumn.implicitWidth + 24
            height: recordingColumn.implicitHeight + 16
            Column {
                id: recordingColumn
                x: 12
                y: 8
                spacing: 6
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 14
                    HUDCircleButton {
                        objectName: "doneButton"
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "checkmark"
                        tint: ThemeManager.palette.green
                        symbolSize: 14
                        tip: qsTr("Done — insert")
                        Accessible.name: qsTr("Done, insert dictation")
                        onClicked: root.finishFromPill()
                    }
                    LevelMeter {
                        anchors.verticalCenter: parent.verticalCenter
                        level: root.model ? root.model.inputLevel : 0
                        reduceMotion: root.reduceMotion
                    }
                    HUDCircleButton {
                        objectName: "cancelButton"
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "xmark"
                        tint: ThemeManager.palette.live
                        symbolSize: 13
                        tip: qsTr("Cancel")
                        Accessible.name: qsTr("Cancel dictation")
                        onClicked: root.model.cancel()
                    }
                }
                ZText {
                    objectName: "previewLine"
                    visible: root.livePreview
                    width: 232 * root.s
                    readonly property string partial: root.model ? root.model.partial : ""
                    readonly property bool muted: root.model ? root.model.inputMuted === true : false
                    text: muted ? viewModel.mutedLine() : viewModel.previewLine(partial)
                    font: ThemeManager.typography.display(11.5, Font.Normal)
                    color: muted ? ThemeManager.palette.live
                                 : partial.trim().length > 0 ? ThemeManager.palette.ink2 : ThemeManager.palette.ink3
                    maximumLineCount: 1
                    elide: Text.ElideLeft
                    horizontalAlignment: Text.AlignLeft
                    Accessible.ignored: true
                }
            }
        }
    }

    Component {
        id: thinkingPill
        HUDPill {
            objectName: "thinkingPill"
            translucent: root.translucent
            radius: 18
            width: 190 * root.s + 32
            height: thinkingColumn.implicitHeight + 22
            Column {
                id: thinkingColumn
                x: 16
                y: 11
                width: 190 * root.s
                spacing: 8
                Item {
                    width: parent.width
                    height: Math.max(thinkingLabel.implicitHeight, 22)
                    Row {
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 7
                        Symbol {
                            anchors.verticalCenter: parent.verticalCenter
                            symbol: "sparkles"
                            color: ThemeManager.palette.accent
                            size: 14
                        }
                        ZText {
                            id: thinkingLabel
                            objectName: "thinkingLabel"
                            anchors.verticalCenter: parent.verticalCenter
                            text: qsTr("Thinking…")
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                            font: ThemeManager.typography.display(13, Font.Medium)
                            color: ThemeManager.palette.ink2
                        }
                    }
                    HUDCircleButton {
                        objectName: "cancelButton"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        diameter: 22
                        symbol: "xmark"
                        symbolSize: 10
                        tint: ThemeManager.palette.live
                        tip: qsTr("Cancel")
                        Accessible.name: qsTr("Cancel")
                        onClicked: root.model.cancel()
                    }
                }
                ThinkingProgress {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 152
                    height: 5
                    estimate: root.model && root.model.thinkingEstimateSec !== undefined ? root.model.thinkingEstimateSec : 3
                    reduceMotion: root.reduceMotion
                }
            }
        }
    }

    Component {
        id: pasteFallbackPill
        HUDPill {
            objectName: "pasteFallbackPill"
            translucent: root.translucent
            radius: 16
            width: 264 * root.s
            height: 56 * root.s
            PasteFallbackRow {
                id: fallbackRow
                x: 18
                width: parent.width - 36
                anchors.verticalCenter: parent.verticalCenter
                text: root.model ? String(root.model.pasteFallbackText) : ""
                onCopy: fallbackRow.copied = root.model.copyPasteFallback() !== false
            }
        }
    }

    Component {
        id: learnPill
        HUDPill {
            objectName: "learnPill"
            translucent: root.translucent
            radius: 16
            width: 264 * root.s
            height: 56 * root.s
            LearnPromptRow {
                x: 18
                width: parent.width - 36
                anchors.verticalCenter: parent.verticalCenter
                prompt: root.model ? root.model.learnPrompt : null
                onLearn: root.model.confirmLearn()
                onUndo: viewModel.undoLearn(root.model)
            }
        }
    }

    // The Done button: ends a dictation or an Ask recording, nothing else.
    function finishFromPill() {
        const m = root.model
        if (!m || !m.isRecording || m.busy)
            return
        // A session kept by another process (the pill drawn by a process
        // of its own) ends it there.
        if (typeof m.finishFromPill === "function") {
            m.finishFromPill()
            return
        }
        // The session kinds are a scoped enum: reached by its name only.
        if (m.session === DictationModel.SessionKind.dictation) {
            m.stopReason = "pill"
            m.endAndProcess()
        } else if (m.session === DictationModel.SessionKind.ask) {
            m.endAndProcessAsk()
        }
    }
}
