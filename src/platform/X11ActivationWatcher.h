#pragma once

#include "platform/RunningApp.h"

#include <QObject>

#include <functional>

typedef struct _XDisplay Display;
class QSocketNotifier;

// Reports every change of the active window (EWMH _NET_ACTIVE_WINDOW on the
// root window) with the application owning the new one. Uses a connection of
// its own, read on the main thread; does nothing without an X server.
class X11ActivationWatcher final : public QObject {
public:
    explicit X11ActivationWatcher(std::function<void(const RunningApp&)> onActivated, QObject* parent = nullptr);
    ~X11ActivationWatcher() override;

    bool watching() const { return display_ != nullptr; }

private:
    void readEvents();
    void reportActiveWindow();

    std::function<void(const RunningApp&)> onActivated_;
    Display* display_ = nullptr;
    unsigned long activeAtom_ = 0;
    QSocketNotifier* notifier_ = nullptr;
};
