#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>

#include <functional>

struct wl_display;
struct wl_registry;
struct wl_seat;
struct wl_pointer;
struct wl_keyboard;
struct wl_surface;
struct wl_compositor;
struct wl_shm;
struct wl_output;
struct zwlr_layer_shell_v1;
struct zwlr_data_control_manager_v1;
struct zwlr_foreign_toplevel_manager_v1;
struct zwlr_foreign_toplevel_handle_v1;
struct zwp_virtual_keyboard_manager_v1;
class QSocketNotifier;

// Handed along in signals, never looked into.
Q_DECLARE_OPAQUE_POINTER(wl_surface*)

// Our own connection to the Wayland compositor, beside the one Qt's windows
// use: the protocols Qt 6.4 offers no public way into (layer surfaces,
// virtual keyboards, the data-control clipboard, the list of toplevels) go
// through it. Events are dispatched on the main thread from Qt's event loop.
class WaylandConnection : public QObject {
    Q_OBJECT
public:
    // A window as the compositor's toplevel list tells it.
    struct Toplevel {
        zwlr_foreign_toplevel_handle_v1* handle = nullptr;
        QString appId;
        QString title;
        bool activated = false;
        bool pendingActive = false;
        quint64 serial = 0; // order of creation
    };

    // What the seat's pointer did over a surface of this connection.
    enum class PointerEvent { Enter, Leave, Motion, Press, Release };

    struct Global {
        quint32 name = 0;
        QString interface;
        quint32 version = 0;
    };

    // Connects to `socket` (empty: $WAYLAND_DISPLAY) and binds what it knows.
    explicit WaylandConnection(const QString& socket = {}, QObject* parent = nullptr);
    ~WaylandConnection() override;

    // The session's connection, made on first use; null outside a Wayland
    // session or when the compositor cannot be reached.
    static WaylandConnection* shared();

    bool connected() const { return display_ != nullptr; }
    wl_display* display() const { return display_; }
    // Every global the compositor advertises, in its order.
    const QList<Global>& globals() const { return globals_; }
    QStringList interfaceNames() const;

    wl_seat* seat() const { return seat_; }
    // The seat's keyboard layout as the compositor sends it (XKB text);
    // empty until it has, or where the seat has no keyboard.
    const QByteArray& keymap() const { return keymap_; }
    wl_compositor* compositor() const { return compositor_; }
    wl_shm* shm() const { return shm_; }
    wl_output* output() const { return output_; }
    zwlr_layer_shell_v1* layerShell() const { return layerShell_; }
    zwlr_data_control_manager_v1* dataControl() const { return dataControl_; }
    quint32 dataControlVersion() const { return dataControlVersion_; }
    zwlr_foreign_toplevel_manager_v1* toplevels() const { return toplevels_; }
    zwp_virtual_keyboard_manager_v1* virtualKeyboards() const { return virtualKeyboards_; }

    // The open toplevels, oldest first, when the compositor lists them.
    const QList<Toplevel>& toplevelList() const { return toplevelList_; }
    const Toplevel* activeToplevel() const;
    void activateToplevel(const Toplevel& toplevel);

    // Sends what is queued; reads and dispatches what has arrived.
    void flush();
    // Reads and dispatches what has arrived on the socket, never waiting for
    // more: a roundtrip made since the socket was seen readable may have
    // read it already (the socket notifier's handler).
    void readEvents();
    // Waits until the compositor has handled everything sent so far and
    // dispatches its answers; false when the connection broke.
    bool roundtrip();
    // Dispatches events for up to `ms` or until `done` holds.
    bool dispatchUntil(const std::function<bool()>& done, int ms);

Q_SIGNALS:
    void lost();
    // Another toplevel became the active one.
    void toplevelActivated(const QString& appId, const QString& title);
    // Pointer input on one of our surfaces, at a position in its points;
    // `button` is the evdev code of a pressed or released button.
    void pointer(wl_surface* surface, WaylandConnection::PointerEvent event, QPointF at, quint32 button);

private:
    static void onGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version);
    static void onGlobalRemove(void* data, wl_registry* registry, uint32_t name);
    void addToplevel(zwlr_foreign_toplevel_handle_v1* handle);
    Toplevel* toplevelFor(zwlr_foreign_toplevel_handle_v1* handle);
    void drop();
    void seatCapabilities(uint32_t capabilities);
    void seatKeyboard(bool present);

    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    QSocketNotifier* notifier_ = nullptr;
    QList<Global> globals_;
    wl_seat* seat_ = nullptr;
    wl_pointer* pointer_ = nullptr;
    wl_keyboard* keyboard_ = nullptr;
    QByteArray keymap_;
    wl_surface* pointerSurface_ = nullptr;
    QPointF pointerAt_;
    wl_compositor* compositor_ = nullptr;
    wl_shm* shm_ = nullptr;
    wl_output* output_ = nullptr;
    zwlr_layer_shell_v1* layerShell_ = nullptr;
    zwlr_data_control_manager_v1* dataControl_ = nullptr;
    quint32 dataControlVersion_ = 0;
    zwlr_foreign_toplevel_manager_v1* toplevels_ = nullptr;
    zwp_virtual_keyboard_manager_v1* virtualKeyboards_ = nullptr;
    QList<Toplevel> toplevelList_;
    quint64 toplevelSerial_ = 0;
};
