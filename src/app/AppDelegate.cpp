#include "app/AppDelegate.h"

#include "storage/Config.h"
#include "storage/History.h"
#include "app/ShellServices.h"
#include "platform/WorkerThreads.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <utility>
#include <unistd.h>

AppDelegate* AppDelegate::instance()
{
    static AppDelegate* delegate = [] {
        auto* d = new AppDelegate;
        // Lives as long as the application object.
        if (QCoreApplication::instance())
            d->setParent(QCoreApplication::instance());
        return d;
    }();
    return delegate;
}

void AppDelegate::applicationDidFinishLaunching(ShellServices& shell)
{
    shell.startUpdater(Config::decode(Config::raw()).checkForUpdates);
}

namespace {

// A sheet is a visible window attached to another one of ours.
QList<QWindow*> sheets()
{
    QList<QWindow*> list;
    if (!qGuiApp)
        return list;
    for (QWindow* w : QGuiApplication::topLevelWindows()) {
        if (w->isVisible() && w->transientParent())
            list.append(w);
    }
    return list;
}

} // namespace

bool AppDelegate::hasSheets()
{
    return !sheets().isEmpty();
}

void AppDelegate::endSheets()
{
    Q_EMIT instance()->closeSheets();
    for (QWindow* sheet : sheets())
        sheet->close();
}

void AppDelegate::afterSheetsClose(int attemptsLeft, std::function<void()> done)
{
    if (hasSheets() && attemptsLeft > 0) {
        endSheets();
        QTimer::singleShot(250, instance(), [attemptsLeft, done = std::move(done)]() mutable {
            afterSheetsClose(attemptsLeft - 1, std::move(done));
        });
        return;
    }
    done();
}

namespace {

bool restartAsked = false;
bool waitingForTakes = false;

std::function<void()>& relaunchHook()
{
    static std::function<void()> hook;
    return hook;
}

AppDelegate::RestartGate& restartGate()
{
    static AppDelegate::RestartGate gate;
    return gate;
}

std::function<bool()>& keyDownHook()
{
    static std::function<bool()> hook;
    return hook;
}

void setWaiting(bool waiting)
{
    if (std::exchange(waitingForTakes, waiting) != waiting)
        Q_EMIT AppDelegate::instance()->restartWaitingChanged();
}

// Runs `done` once no shortcut's key is held, or the wait is over.
void afterKeysUp(QDeadlineTimer deadline, std::function<void()> done)
{
    if (keyDownHook() && keyDownHook()() && !deadline.hasExpired()) {
        QTimer::singleShot(50, AppDelegate::instance(), [deadline, done = std::move(done)]() mutable {
            afterKeysUp(deadline, std::move(done));
        });
        return;
    }
    done();
}

void leave()
{
    if (AppDelegate::hasSheets()) {
        // A modal sheet would block the normal way out.
        History::flush();
        // A restart asked for starts the program again once what is
        // pending is kept; it returns only when it could not.
        WorkerThreads::leaveNow(0, [] {
            if (restartAsked && relaunchHook())
                relaunchHook()();
        });
    }
    QCoreApplication::quit();
}

} // namespace

void AppDelegate::quit()
{
    afterSheetsClose(8, [] { afterKeysUp(QDeadlineTimer(keyUpWaitMs), [] { leave(); }); });
}

void AppDelegate::restart()
{
    if (waitingForTakes)
        return; // runs once the dictation is done
    const auto proceed = [] {
        setWaiting(false);
        restartAsked = bool(relaunchHook());
        quit();
    };
    if (restartGate() && restartGate()(proceed)) {
        setWaiting(true);
        return;
    }
    proceed();
}

void AppDelegate::setRestartGate(RestartGate gate)
{
    restartGate() = std::move(gate);
}

void AppDelegate::setKeyDown(std::function<bool()> keyDown)
{
    keyDownHook() = std::move(keyDown);
}

bool AppDelegate::restartWaiting() const
{
    return waitingForTakes;
}

bool AppDelegate::restarting()
{
    return restartAsked;
}

void AppDelegate::setRelaunch(std::function<void()> relaunch)
{
    relaunchHook() = std::move(relaunch);
}
