#pragma once

// The windows an EWMH window manager (openbox in the tests) manages, as a
// user sees them: their titles, what each is transient for, whether it is
// minimized, their stacking order; and what a user does to them with the
// window manager: click a title bar, minimize, maximize, close.
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace WindowStack {

struct Client {
    unsigned long id = 0;
    QString title;
    unsigned long transientFor = 0;
    bool iconic = false;
    qint64 pid = 0;
};

// The managed windows of process `pid`, bottom to top.
QList<Client> clients(qint64 pid);
std::optional<Client> titled(qint64 pid, const QString& title);
// Returns once the window manager has handled everything sent to it so far
// (a request it answers, sent last); false when it never answered.
bool settle();
// Whether the window titled `upper` stacks above the one titled `lower`.
bool above(qint64 pid, const QString& upper, const QString& lower);
// The window manager's active window.
unsigned long active();

// A left click on the middle of the window's title bar.
bool clickTitleBar(unsigned long window);
// A left click at (x, y) of the window's own area.
bool clickAt(unsigned long window, int x, int y);
// A press and release of the key with that keysym, wherever the keyboard is.
void tapKey(unsigned long keysym);
// Minimizes it, as its title bar's button does (ICCCM WM_CHANGE_STATE).
void iconify(unsigned long window);
// Maximizes it, as its title bar's button does (_NET_WM_STATE).
void maximize(unsigned long window);
bool maximized(unsigned long window);
// What the window manager offers to do with it (_NET_WM_ALLOWED_ACTIONS:
// "_NET_WM_ACTION_MOVE", "_NET_WM_ACTION_CLOSE", ...), as its title bar's
// buttons and menu show.
QStringList allowedActions(unsigned long window);
// Closes it, as its title bar's button does (_NET_CLOSE_WINDOW).
void close(unsigned long window);

} // namespace WindowStack
