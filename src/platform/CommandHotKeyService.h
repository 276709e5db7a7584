#pragma once

#include "platform/HotKeyService.h"

#include <QDBusContext>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Shortcuts the desktop itself binds: the compositor (sway, Hyprland, river
// and other wlroots compositors) or the desktop's custom shortcuts run
// `vocelle --hotkey ACTION`, which reaches the running program over the
// session bus. Every shortcut has its actions: "press", "release" and
// "toggle" work the dictation shortcut, "ask-press", "ask-release" and
// "ask-toggle" the Ask shortcut, "translate-…" the translate shortcut;
// "paste-last", "style" and "cancel" are taps. Registration cannot fail
// here, and nothing else can tell whether the binding exists: the settings
// show the lines to add.
class CommandHotKeyService final : public QObject, public HotKeyService, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "app.vocelle.Vocelle.HotKey")
public:
    // The registration ids the commands act on.
    static constexpr quint32 dictationId = 1;
    static constexpr quint32 cancelId = 2;
    static constexpr quint32 askId = 3;
    static constexpr quint32 translateId = 4;
    static constexpr quint32 pasteLastId = 5;
    static constexpr quint32 styleId = 6;

    // What a binding says happened to a shortcut's keys.
    enum class Stroke { press, release, toggle };
    struct Command {
        quint32 id = 0;
        Stroke stroke = Stroke::toggle;
    };
    // The command an action word names; none for an unknown word.
    static std::optional<Command> parse(const QString& action);
    // The action word for a shortcut and a stroke. Shortcuts without a
    // release (paste-last, style, cancel) have one word for every stroke.
    static QString action(quint32 id, Stroke stroke);
    // Whether a shortcut acts on its release too (hold to talk).
    static bool holds(quint32 id);
    // Every action word, for messages.
    static QStringList actions();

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
    bool heardCommand() const { return !keys_.isEmpty(); }
    // Whether a command for the shortcut came since start.
    bool heard(quint32 id) const { return keys_.contains(id); }

    // What the command of a tap shortcut does while the shortcut has no
    // keys of its own (Paste last dictation and Switch cleanup style are
    // "Not set" by default): the binding that runs the command is the
    // user's own.
    void setWithoutKeys(quint32 id, std::function<void()> tap);

    // A command as it arrives over the bus. A press while the key is
    // already down is a repeat and ignored, unless the key's release was
    // lost: no press came for a second, another shortcut's key went down
    // meanwhile (sway then sends no release for the keys held before), or
    // a take ended with the key still counted as held. Then it is a new
    // press. A release without a press is kept for a moment: a press right
    // after it (the commands of a quick tap overtaking each other) is a tap.
    // A toggle is a tap: press and release at once (desktops whose shortcuts
    // only run a command on the press).
    void receive(const Command& command);
    void letGoOfHeldKeys() override;

    // The bus name, object path and what `vocelle --hotkey` sends.
    static QString busName();
    static QString objectPath();
    static QString interfaceName();

public Q_SLOTS:
    // The dictation shortcut.
    Q_SCRIPTABLE void Press();
    Q_SCRIPTABLE void Release();
    Q_SCRIPTABLE void Toggle();
    // Any shortcut, by its action word ("ask-press", "cancel", …).
    Q_SCRIPTABLE void Shortcut(const QString& action);

Q_SIGNALS:
    // The first command for a shortcut came.
    void commandHeard(quint32 id);

private:
    struct Registration {
        quint32 id = 0;
        Handler handler;
    };
    struct Keys {
        bool down = false;
        QElapsedTimer earlyRelease;
        QElapsedTimer lastPress; // the press, or its latest repeat
        bool stale = false;      // its release may never come
        bool repeating() const { return lastPress.isValid() && lastPress.elapsed() < repeatGapMs; }
    };
    void deliver(quint32 id, Event event);

    static constexpr int earlyReleaseMs = 1000;
    // Longer than the desktops' delay before a held key repeats.
    static constexpr int repeatGapMs = 1000;
    QHash<quint64, Registration> registrations_;
    QHash<quint32, Keys> keys_; // by shortcut id
    QHash<quint32, std::function<void()>> withoutKeys_;
    quint64 next_ = 0;
    bool suspended_ = false;
    bool published_ = false;
};
