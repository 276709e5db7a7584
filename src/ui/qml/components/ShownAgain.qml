import QtQuick
import QtQuick.Window

// Tells the screen it sits in that its window has come back on screen: shown
// after being hidden (closed to the tray and opened again) or restored after
// being minimised. A screen is made afresh whenever its tab is chosen, so
// that first showing needs no signal.
Item {
    id: watcher
    signal shown()

    visible: false
    property bool away: false

    Window.onVisibilityChanged: {
        const visibility = watcher.Window.visibility
        if (visibility === Window.Hidden || visibility === Window.Minimized) {
            away = true
        } else if (away) {
            away = false
            shown()
        }
    }
}
