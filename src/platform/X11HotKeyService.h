#pragma once

#include "platform/HotKeyService.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QTimer>

#include <memory>
#include <optional>

class QSocketNotifier;
typedef struct _XDisplay Display;

// Global shortcuts on X11: a passive XGrabKey on the root window for each
// shortcut (also with Caps Lock and Num Lock on), read through a dedicated
// X connection on the main thread. Command maps to Super, option to Alt.
// A grab that another client holds means "not registered".
class X11HotKeyService : public QObject, public HotKeyService {
    Q_OBJECT
public:
    // Opens its own connection to $DISPLAY; without one every registration fails.
    explicit X11HotKeyService(QObject* parent = nullptr);
    ~X11HotKeyService() override;

    bool connected() const { return display_ != nullptr; }

    quint64 registerKey(quint32 id, quint32 keyCode, quint32 modifiers, Handler handler) override;
    // Grabbed with every combination of modifiers (those another client
    // holds left to it), so that the key never reaches the window in front
    // while registered; refused only when the key alone is taken.
    quint64 registerKeyWithAnyModifiers(quint32 id, quint32 keyCode, Handler handler) override;
    void unregisterKey(quint64 handle) override;
    void setSuspended(bool suspended) override;
    bool suspended() const { return suspended_; }
    bool keyDown() override;

    // The X keysym for a stored virtual key code; 0 when the key is unknown.
    static unsigned long keysymFor(quint32 keyCode);
    // The stored virtual key code for an X keysym (letters in either case);
    // none for keys the settings cannot hold (modifiers among them).
    static std::optional<quint32> keyCodeFor(unsigned long keysym);
    // The same for a key of the X server's keyboard, by its unshifted keysym
    // on the main X connection; none without an X server.
    static std::optional<quint32> keyCodeForScanCode(quint32 scanCode);

private:
    struct Registration {
        quint64 handle;
        quint32 id;
        Handler handler;
    };
    struct Grab {
        unsigned int keycode;
        unsigned int mods;
        bool anyModifiers = false; // then `mods` is 0
        QList<Registration> registrations; // the newest one receives events
        bool down = false;
        // Down before the grab took it (a program started, or a grab made
        // again, with the key held): its repeats and its release are not
        // a stroke of ours.
        bool heldBefore = false;
    };

    quint64 registerGrab(quint32 id, quint32 keyCode, quint32 modifiers, bool anyModifiers, Handler handler);
    void readEvents();
    void dispatch(Grab* grab, Event event);
    void scheduleDrain();
    bool grab(unsigned int keycode, unsigned int mods);
    bool grabWithAnyModifiers(unsigned int keycode);
    bool take(const Grab& g);
    void letGo(const Grab& g);
    // Grabs the keys of `g`, noting a key that is down already.
    bool grabFresh(Grab& g);
    bool isDown(unsigned int keycode);
    // A key held from before its grab counts as up once the server says
    // so, whether its release came to us or went elsewhere.
    void watchHeldBefore();
    void ungrab(unsigned int keycode, unsigned int mods);
    Grab* findGrab(unsigned int keycode, unsigned int mods, bool anyModifiers);
    void loadModifierMasks();

    Display* display_ = nullptr;
    unsigned long root_ = 0;
    QSocketNotifier* notifier_ = nullptr;
    QList<std::shared_ptr<Grab>> grabs_;
    quint64 nextHandle_ = 1;
    unsigned int superMask_ = 0;
    unsigned int altMask_ = 0;
    unsigned int numLockMask_ = 0;
    // The server sends no release between a held key's repeats.
    bool detectableRepeat_ = false;
    bool suspended_ = false;
    QTimer heldBeforeWatch_;
};
