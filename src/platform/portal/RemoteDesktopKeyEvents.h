#pragma once

#include "platform/KeyEvents.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>

class WaylandConnection;

// Key events through the desktop portal's remote desktop session (KDE
// Plasma and GNOME, whose compositors give clients no virtual keyboard of
// their own). Typed characters go as keysyms, which the compositor finds
// on the layout in use; the paste chord's keys by their key codes. The
// session is asked for once, at start: KDE lets an unsandboxed program in
// at once, GNOME asks the user first; where the portal can remember the
// answer (version 2 on) a restore token saved in `tokenFile` spares the
// question next time.
class RemoteDesktopKeyEvents final : public QObject, public KeyEvents {
    Q_OBJECT
public:
    enum class State { Idle, Starting, Ready, Refused };

    explicit RemoteDesktopKeyEvents(QString tokenFile, QObject* parent = nullptr);
    ~RemoteDesktopKeyEvents() override;

    // The instance in use, if any.
    static RemoteDesktopKeyEvents* active();

    // Asks the portal for the session (once).
    void start();
    State state() const { return state_; }

    bool available() override { return state_ == State::Ready; }
    void releaseHeldModifiers() override;
    bool post(Key key, bool down) override;
    void flush() override;
    qsizetype typeText(const QString& text) override;
    // Against the layout in use where the desktop tells it, else any layout
    // the compositor told our own connection of: it presses a keysym only
    // where that layout has a key for it.
    bool canType(const QString& text) override;
    // The connection whose keymap tells the layouts (the shared one unless set).
    void setKeymapFrom(WaylandConnection* connection);
    // The same for a chord's letter: its key code lands on that layout's
    // letter, which Emacs takes for no Ctrl+Y.
    bool layoutHasKey(Key key) override;
    // Whether the XKB keymap has a key for every keysym that types `text`;
    // true for an empty or unreadable keymap (nothing to tell by).
    static bool keymapTypes(const QByteArray& keymap, const QString& text);
    // The same for one XKB layout (and variant); true for one this machine
    // does not know.
    static bool layoutTypes(const QString& layout, const QString& variant, const QString& text);
    QCoro::Task<bool> delivered() override;
    bool typesInsteadOfPasting() override { return typeInstead_ && typeInstead_(); }
    // Set where the desktop has no clipboard a paste could come from, or
    // has one only at times.
    void setTypesInsteadOfPasting(std::function<bool()> type) { typeInstead_ = std::move(type); }
    void setTypesInsteadOfPasting(bool type)
    {
        setTypesInsteadOfPasting([type] { return type; });
    }

    // Presses or releases the key of any keysym.
    bool postKeysym(quint32 keysym, bool down);
    // Whether every posted key has reached the portal.
    bool idle() const { return queue_.isEmpty() && !inFlight_; }

    // The presses (true) and releases that type `text`: each character's
    // own keysym, Shift+Return for a line break, Tab for a tab; other
    // control characters are left out.
    static QList<QPair<quint32, bool>> keyEventsFor(const QString& text);

Q_SIGNALS:
    void stateChanged();

private:
    // A key by its keysym, or by its evdev key code.
    struct Press {
        quint32 key = 0;
        bool down = false;
        bool byCode = false;
        bool operator==(const Press&) const = default;
        friend size_t qHash(const Press& press, size_t seed = 0)
        {
            return qHashMulti(seed, press.key, press.down, press.byCode);
        }
    };

    void setState(State state);
    void send(Press press);
    void sendNext();
    void selectDevices(uint version);
    void startSession();

    QString tokenFile_;
    QString session_;
    QSet<Press> held_;   // keys down, as their releases
    QList<Press> queue_; // keys not sent yet
    bool inFlight_ = false;
    quint64 answered_ = 0; // calls answered, or given up on
    int refused_ = 0;      // calls refused since the last delivered()
    std::function<bool()> typeInstead_;
    QPointer<WaylandConnection> keymapFrom_;
    State state_ = State::Idle;
};
