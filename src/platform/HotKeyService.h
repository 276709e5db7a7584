#pragma once

#include <QtGlobal>

#include <functional>
#include <utility>

// System-wide shortcuts. Keys are given as the stored virtual key codes and
// modifier masks of the settings file (bits 256 command, 512 shift, 2048
// option, 4096 control); each layer maps them to its own keys. Events arrive
// on the main thread: one press and one release per physical key stroke,
// however long the key is held.
class HotKeyService {
public:
    enum class Event { Pressed, Released };
    using Handler = std::function<void(Event)>;

    virtual ~HotKeyService() = default;

    // Registers the shortcut under the caller's number. Returns a handle
    // above 0, or 0 when the key cannot be registered (unknown key, or taken
    // by another program or by a shortcut of another number).
    virtual quint64 registerKey(quint32 id, quint32 keyCode, quint32 modifiers, Handler handler) = 0;

    // The same for a key that works alone and with any modifiers held (the
    // cancel key, while the dictation keys may still be down). Where keys
    // cannot be held so, it is held alone.
    virtual quint64 registerKeyWithAnyModifiers(quint32 id, quint32 keyCode, Handler handler)
    {
        return registerKey(id, keyCode, 0, std::move(handler));
    }

    // Releases a registration; unknown handles are ignored.
    virtual void unregisterKey(quint64 handle) = 0;

    // While suspended, registered keys reach the focused window like any
    // other key (for recording a new shortcut); registrations are kept and
    // take effect again on resume.
    virtual void setSuspended(bool suspended) { (void)suspended; }

    // A take has ended (done, failed or cancelled). Some desktops send no
    // release for a key that was held while another key was pressed: a key
    // still counted as held that no longer repeats is taken as let go,
    // without a release event, so that its next press counts.
    virtual void letGoOfHeldKeys() {}

    // Whether the key of a shortcut whose press came to us is still down.
    // Where the program holds the key itself (X11's grab), letting go of the
    // grab while the key is down hands its repeats to the window in front.
    virtual bool keyDown() { return false; }
};
