import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Vocelle

// The main window "main": the sidebar of screens beside the chosen screen.
ApplicationWindow {
    id: window
    objectName: "main"
    title: "Vocelle"
    width: 880
    height: 660
    // Half of a small screen, as a tiling window manager gives it: every
    // screen reflows to fit.
    minimumWidth: 640
    minimumHeight: 560
    visible: true
    color: ThemeManager.palette.bg
    palette.highlight: ThemeManager.palette.accent
    palette.window: ThemeManager.palette.bg
    palette.windowText: ThemeManager.palette.ink
    palette.base: ThemeManager.palette.card
    palette.text: ThemeManager.palette.ink
    palette.button: ThemeManager.palette.cardHi
    palette.buttonText: ThemeManager.palette.ink

    // The chosen screen; -1 when none is (Home shows).
    property int tab: Tab.home
    property bool showOnboard: false
    // Whether the window is on screen yet: it has drawn its first frame, so
    // the window system has it (its visibility alone let Qt 6.8 make the
    // sheet before the window).
    property bool onScreen: false
    Connections {
        target: window
        enabled: !window.onScreen
        function onAfterAnimating() { window.onScreen = true }
    }
    readonly property int shownTab: tab < 0 ? Tab.home : tab

    // Ctrl+Q quits from every window of the application (sheets, Ask AI,
    // Brainstorm too) the way the tray's Quit does: sheets close first.
    Shortcut {
        objectName: "quitShortcut"
        sequences: [StandardKey.Quit]
        context: Qt.ApplicationShortcut
        onActivated: AppDelegate.requestQuit()
    }
    // Ctrl+W does what closing the window does; a sheet over the window
    // takes it while it has the keyboard.
    Shortcut {
        sequences: [StandardKey.Close]
        enabled: FocusWindow.window === window
        onActivated: window.close()
    }

    Sidebar {
        id: sidebar
        // 200 wide, up to the column's limit of 224 when the text is larger.
        width: ThemeManager.comfort.textScale > 1 ? 224 : 200
        height: parent.height
        tab: window.tab
        onChosen: t => window.tab = t
    }

    Loader {
        id: detail
        objectName: "detail"
        anchors.left: sidebar.right
        anchors.right: parent.right
        height: parent.height
        // A new screen, with fresh state, on every change of tab.
        sourceComponent: window.screens[window.shownTab]
    }

    readonly property var screens: [
        homeScreen, historyScreen, statsScreen, dictionaryScreen, snippetsScreen, trainingScreen,
        generalPage, cleanupPage, dictatingPage, appearancePage, privacyPage, aboutPage
    ]
    Component { id: homeScreen; HomeScreen { } }
    Component { id: historyScreen; HistoryScreen { } }
    Component { id: statsScreen; StatsScreen { } }
    Component { id: dictionaryScreen; DictionaryScreen { } }
    Component { id: snippetsScreen; SnippetsScreen { } }
    Component { id: trainingScreen; TrainingScreen { } }
    Component { id: generalPage; GeneralSettingsPage { } }
    Component { id: cleanupPage; CleanupSettingsPage { } }
    Component { id: dictatingPage; DictatingSettingsPage { } }
    Component { id: appearancePage; AppearanceSettingsPage { } }
    Component { id: privacyPage; PrivacySettingsPage { } }
    Component { id: aboutPage; AboutSettingsPage { } }

    // Another part of the application asks for a screen.
    Connections {
        target: DictationModel
        function onPendingTabChanged() {
            const asked = DictationModel.pendingTab
            if (asked === undefined || asked === null)
                return
            window.tab = asked
            DictationModel.pendingTab = null
        }
        function onShowOnboardingChanged() { window.showOnboard = DictationModel.showOnboarding }
        function onLatestOutputOffered() { window.offerLatest() }
    }
    // The latest dictation waits on Home beside its Copy button. The window
    // goes there only where that loses nothing: while hidden it goes when it
    // is next shown, and it stays on a screen that holds the user's work (a
    // training run, typed fields, an open editor).
    property bool latestWaiting: false
    function offerLatest() {
        latestWaiting = !window.visible || window.visibility === Window.Minimized
        if (latestWaiting || (detail.item && detail.item.holdsWork))
            return
        window.tab = Tab.home
        Qt.callLater(() => { if (detail.item && detail.item.revealLatest) detail.item.revealLatest() })
    }
    Connections {
        target: AppDelegate
        function onCloseSheets() { window.showOnboard = false }
        // Started again: an unfinished setup comes back with the window.
        function onAskedForAgain() { window.showOnboard = DictationModel.showOnboarding }
    }
    // The first-run sheet shows whenever the window comes on screen until the
    // flow is finished, also after the application closed its sheets. At
    // start it waits for the window to be made: a sheet made before its
    // window is tied to the application as a whole, and a click on the
    // window would raise the window over it.
    Component.onCompleted: showOnboard = DictationModel.showOnboarding
    ShownAgain {
        onShown: {
            window.showOnboard = DictationModel.showOnboarding
            if (window.latestWaiting)
                window.offerLatest()
        }
    }

    // Nothing on this desktop could open a page, a mail draft or a folder:
    // said over this window (brought forward first), with the address or
    // path to copy.
    property var openFailure: null
    Connections {
        target: OpenFailures
        function onFailed(heading, detail, copyText) {
            window.openFailure = { heading: heading, detail: detail, copyText: copyText }
        }
    }
    Loader {
        objectName: "openFailedLoader"
        active: window.openFailure !== null && window.onScreen
        sourceComponent: OpenFailedSheet {
            transientParent: window
            heading: window.openFailure ? window.openFailure.heading : ""
            detail: window.openFailure ? window.openFailure.detail : ""
            copyText: window.openFailure ? window.openFailure.copyText : ""
            visible: true
            onClosing: window.openFailure = null
            Component.onCompleted: requestActivate()
        }
    }

    // Only finishing ends the flow. Put away unfinished (its title bar,
    // Ctrl+W, the application closing its sheets) the sheet is hidden, not
    // destroyed: it comes back with the window at the step it was on, with
    // the words typed into it. At the next start it begins anew: nothing of
    // it is stored.
    property bool onboardingMade: false
    Loader {
        objectName: "onboardingLoader"
        active: window.onboardingMade && DictationModel.showOnboarding
        sourceComponent: OnboardingSheet {
            transientParent: window
            visible: window.showOnboard && window.onScreen
            onCompleted: calibrate => {
                DictationModel.finishOnboarding()
                window.showOnboard = false
                if (calibrate)
                    window.tab = Tab.training
            }
            onClosing: Qt.callLater(() => { window.showOnboard = false })
        }
    }
    Binding {
        target: window
        property: "onboardingMade"
        value: true
        when: window.showOnboard && window.onScreen
        restoreMode: Binding.RestoreNone
    }
}
