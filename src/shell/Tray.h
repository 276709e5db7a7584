#pragma once

#include "shell/MenuBarView.h"

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>

class DictationModel;
class QWindow;

// The tray item and its menu, rebuilt when it opens and whenever the session
// publishes a change it shows. Without a tray host (a bare X server) the item
// stays hidden and shows itself once a host appears; until then the main
// window is kept reachable: closing it minimizes it.
class Tray : public QObject {
    Q_OBJECT
public:
    Tray(DictationModel* model, MenuBarView::Actions actions, QObject* parent = nullptr);

    QMenu& menu() { return menu_; }
    QSystemTrayIcon& icon() { return icon_; }
    MenuBarView& view() { return view_; }
    bool hosted() const { return icon_.isVisible(); }
    void keepReachable(QWindow* mainWindow);
    // The tray's menu, drawn by this application where the tray host leaves
    // it to us (an XEmbed tray), is a popup window, which Qt keeps out of the
    // application's accessible children: a screen reader walking the tree
    // would not find it while it is open. From now on every open popup menu
    // is among them. (A menu that a status-notifier host draws is the host's
    // own, exported to it over D-Bus: the host's toolkit shows it to the
    // screen reader.) Safe to call more than once.
    static void exposeMenus();
    // Shows the main window in front, as it was before it was minimized,
    // with any sheet over it, and gives the keyboard to the sheet if there
    // is one, else to the window.
    static void bringForward(QWindow* window);
    // Gives `window` the keyboard, at once when it is on screen, else once
    // it is (on Wayland the activation token in XDG_ACTIVATION_TOKEN is
    // spent then).
    static void activateWhenShown(QWindow* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showWhenHosted();
    void scheduleRebuild();

    QMenu menu_;
    MenuBarView view_;
    QSystemTrayIcon icon_;
    QTimer hostWatch_;
    QTimer rebuild_;
    QPointer<QWindow> main_;
};
