#pragma once

#include "platform/WindowSystem.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <functional>
#include <memory>

class KWinActiveWindow;
class WaylandConnection;

// The frontmost application on Wayland, where no client may look at
// another's windows: the accessibility bus names the active frame and its
// process (on every compositor), sway's IPC the focused window's process
// (where the program is not on the bus too), as does a script in KWin once
// followKWin() loaded it, the compositor's toplevel list
// (wlr-foreign-toplevel, where offered) its application id. RunningApp's
// window is the toplevel's number in that list (0 without one); without the
// list the running applications are those with a window on the
// accessibility bus. Once followXwayland() was called (mutter, which says
// nothing of its windows to clients), a window of the compositor's X server
// that is active is known by what the X server tells of it: its window id
// is then the X window's.
class WaylandWindowSystem final : public WindowSystem {
public:
    explicit WaylandWindowSystem(WaylandConnection* connection);
    ~WaylandWindowSystem() override;

    // Has KWin tell the active window's process from now on; false where
    // KWin's scripting is not there.
    bool followKWin();
    void followXwayland() { xwayland_ = true; }

    std::optional<RunningApp> frontmostApp() override;
    QCoro::Task<std::optional<RunningApp>> askFrontmostApp() override;
    // The same, with the process whose frame is active already found.
    std::optional<RunningApp> frontmostApp(RunningApp frame);
    bool activate(const RunningApp& app) override;
    QList<RunningApp> runningApps() override;
    bool runsTerminal(const RunningApp& app) override;

    // The process whose frame the accessibility bus reports active, with
    // the application's name there; pid 0 when none is.
    static RunningApp activeFrameApp();
    // The same, found without holding up the event loop.
    static QCoro::Task<RunningApp> askActiveFrameApp();
    // An application id from what is known of a process: its toplevel's
    // id, else its executable's name; lower-cased.
    static QString appIdFor(qint64 pid, const QString& toplevelAppId);
    // The applications with a window on the accessibility bus, with the
    // ids frontmostApp() gives them (where the compositor lists no windows).
    static QList<RunningApp> accessibleApps();

private:
    WaylandConnection* connection_;
    std::unique_ptr<KWinActiveWindow> kwin_;
    bool xwayland_ = false;
};

// Reports each change of the active window with the application owning it:
// from the compositor's toplevel list where it has one, else from the
// accessibility bus's window activation events.
class WaylandActivationWatcher final : public QObject {
public:
    WaylandActivationWatcher(WaylandConnection* connection, std::function<void(const RunningApp&)> onActivated,
                             QObject* parent = nullptr);
    ~WaylandActivationWatcher() override;

    void activated();

private:
    std::function<void(const RunningApp&)> onActivated_;
    WaylandConnection* connection_;
    void* listener_ = nullptr;
    RunningApp last_; // the application last told of
    quint64 looks_ = 0; // looks begun for the window in front
};
