#pragma once

#include "platform/HotKeyService.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>

// Shortcuts the desktop itself binds: the compositor (sway, Hyprland, river
// and other wlroots compositors) or the desktop's custom shortcuts run
// `vocelle --hotkey press|release|toggle`, which reaches the running
// program over the session bus as press, release and toggle of the
// dictation shortcut. Registration cannot fail here, and nothing else can
// tell whether the binding exists: the settings show the lines to add.
class CommandHotKeyService final : public QObject, public HotKeyService {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "app.vocelle.Vocelle.HotKey")
public:
    // The registration id the commands act on: the dictation shortcut.
    static constexpr quint32 dictationId = 1;

    explicit CommandHotKeyService(QObject* parent = nullptr);
    ~CommandHotKeyService() override;

    // Offers the commands on the session bus under the application's name;
    // false when the bus or the name cannot be had.
    bool publish();

    quint64 registerKey(quint32 id, quint32 keyCode, quint32 modifiers, Handler handler) override;
    void unregisterKey(quint64 handle) override;
    void setSuspended(bool suspended) override { suspended_ = suspended; }

    // The instance offering the commands on the bus, if any.
    static CommandHotKeyService* published();
    // Whether any command came since start: the desktop's binding is set up.
    bool heardCommand() const { return heard_; }

    // The bus name, object path and what `vocelle --hotkey` sends.
    static QString busName();
    static QString objectPath();
    static QString interfaceName();

public Q_SLOTS:
    // A press while the key is already down (a repeat) is ignored. A release
    // without a press is kept for a moment: a press right after it (the
    // commands of a quick tap overtaking each other) is a tap.
    Q_SCRIPTABLE void Press();
    Q_SCRIPTABLE void Release();
    // A tap: press and release at once (desktops whose shortcuts only run a
    // command on the press).
    Q_SCRIPTABLE void Toggle();

Q_SIGNALS:
    void commandHeard();

private:
    struct Registration {
        quint32 id = 0;
        Handler handler;
    };
    void deliver(Event event);

    static constexpr int earlyReleaseMs = 1000;
    QHash<quint64, Registration> registrations_;
    QElapsedTimer earlyRelease_;
    quint64 next_ = 0;
    bool down_ = false;
    bool suspended_ = false;
    bool published_ = false;
    bool heard_ = false;
};
