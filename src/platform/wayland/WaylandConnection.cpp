#include "platform/wayland/WaylandConnection.h"

#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-data-control-unstable-v1-client-protocol.h"
#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"
#include "platform/wayland/LayerShellProtocol.h"

#include "platform/DesktopSession.h"

#include <QElapsedTimer>
#include <QSocketNotifier>

#include <wayland-client.h>

#include <algorithm>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

template <typename T>
T* bindGlobal(wl_registry* registry, uint32_t name, const wl_interface* interface, uint32_t offered, uint32_t wanted)
{
    return static_cast<T*>(wl_registry_bind(registry, name, interface, std::min(offered, wanted)));
}

} // namespace

WaylandConnection::WaylandConnection(const QString& socket, QObject* parent)
    : QObject(parent)
{
    static const wl_registry_listener registryListener = {&WaylandConnection::onGlobal,
                                                          &WaylandConnection::onGlobalRemove};
    display_ = wl_display_connect(socket.isEmpty() ? nullptr : socket.toLocal8Bit().constData());
    if (!display_)
        return;
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &registryListener, this);
    // Globals, then the first events of what was bound (the toplevel list).
    if (wl_display_roundtrip(display_) < 0 || wl_display_roundtrip(display_) < 0) {
        drop();
        return;
    }
    notifier_ = new QSocketNotifier(wl_display_get_fd(display_), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { readEvents(); });
}

WaylandConnection::~WaylandConnection()
{
    drop();
}

WaylandConnection* WaylandConnection::shared()
{
    // Never destroyed: objects of other layers keep proxies on it to the end.
    static WaylandConnection* const instance = [] {
        if (DesktopSession::kindFromEnvironment() != DesktopSession::Kind::Wayland)
            return static_cast<WaylandConnection*>(nullptr);
        auto* connection = new WaylandConnection;
        return connection;
    }();
    return instance && instance->connected() ? instance : nullptr;
}

void WaylandConnection::drop()
{
    if (!display_)
        return;
    delete notifier_;
    notifier_ = nullptr;
    for (const Toplevel& t : std::as_const(toplevelList_))
        zwlr_foreign_toplevel_handle_v1_destroy(t.handle);
    toplevelList_.clear();
    if (pointer_)
        wl_pointer_destroy(pointer_);
    pointer_ = nullptr;
    if (keyboard_)
        wl_keyboard_destroy(keyboard_);
    keyboard_ = nullptr;
    pointerSurface_ = nullptr;
    // The rest goes with the connection.
    wl_display_disconnect(display_);
    display_ = nullptr;
    registry_ = nullptr;
    seat_ = nullptr;
    compositor_ = nullptr;
    shm_ = nullptr;
    output_ = nullptr;
    layerShell_ = nullptr;
    dataControl_ = nullptr;
    toplevels_ = nullptr;
    virtualKeyboards_ = nullptr;
}

QStringList WaylandConnection::interfaceNames() const
{
    QStringList names;
    for (const Global& g : globals_)
        names.append(g.interface);
    return names;
}

void WaylandConnection::onGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
                                 uint32_t version)
{
    auto* self = static_cast<WaylandConnection*>(data);
    const QString iface = QString::fromLatin1(interface);
    self->globals_.append({name, iface, version});
    if (iface == QLatin1String("wl_seat") && !self->seat_) {
        self->seat_ = bindGlobal<wl_seat>(registry, name, &wl_seat_interface, version, 1);
        static const wl_seat_listener seatListener = {
            [](void* data, wl_seat*, uint32_t capabilities) {
                static_cast<WaylandConnection*>(data)->seatCapabilities(capabilities);
            },
            [](void*, wl_seat*, const char*) {},
        };
        wl_seat_add_listener(self->seat_, &seatListener, self);
    } else if (iface == QLatin1String("wl_compositor")) {
        self->compositor_ = bindGlobal<wl_compositor>(registry, name, &wl_compositor_interface, version, 4);
    } else if (iface == QLatin1String("wl_shm")) {
        self->shm_ = bindGlobal<wl_shm>(registry, name, &wl_shm_interface, version, 1);
    } else if (iface == QLatin1String("wl_output") && !self->output_) {
        self->output_ = bindGlobal<wl_output>(registry, name, &wl_output_interface, version, 1);
    } else if (iface == QLatin1String("zwlr_layer_shell_v1")) {
        self->layerShell_ = bindGlobal<zwlr_layer_shell_v1>(registry, name, &zwlr_layer_shell_v1_interface, version, 2);
    } else if (iface == QLatin1String("zwlr_data_control_manager_v1")) {
        self->dataControlVersion_ = std::min(version, 2u);
        self->dataControl_ = bindGlobal<zwlr_data_control_manager_v1>(registry, name,
            &zwlr_data_control_manager_v1_interface, version, 2);
    } else if (iface == QLatin1String("zwp_virtual_keyboard_manager_v1")) {
        self->virtualKeyboards_ = bindGlobal<zwp_virtual_keyboard_manager_v1>(registry, name,
            &zwp_virtual_keyboard_manager_v1_interface, version, 1);
    } else if (iface == QLatin1String("zwlr_foreign_toplevel_manager_v1")) {
        self->toplevels_ = bindGlobal<zwlr_foreign_toplevel_manager_v1>(registry, name,
            &zwlr_foreign_toplevel_manager_v1_interface, version, 2);
        static const zwlr_foreign_toplevel_manager_v1_listener managerListener = {
            [](void* data, zwlr_foreign_toplevel_manager_v1*, zwlr_foreign_toplevel_handle_v1* handle) {
                static_cast<WaylandConnection*>(data)->addToplevel(handle);
            },
            [](void*, zwlr_foreign_toplevel_manager_v1*) {},
        };
        zwlr_foreign_toplevel_manager_v1_add_listener(self->toplevels_, &managerListener, self);
    }
}

// The pointer, for clicks on the pill (version 1: no frames, no axis
// sources to follow).
void WaylandConnection::seatKeyboard(bool present)
{
    if (present == (keyboard_ != nullptr))
        return;
    if (!present) {
        wl_keyboard_destroy(keyboard_);
        keyboard_ = nullptr;
        return;
    }
    keyboard_ = wl_seat_get_keyboard(seat_);
    static const wl_keyboard_listener listener = {
        // keymap: the layout the compositor finds typed keysyms on
        [](void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
            auto* self = static_cast<WaylandConnection*>(data);
            if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && size > 0) {
                void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
                if (map != MAP_FAILED) {
                    // The text ends with a NUL.
                    self->keymap_ = QByteArray(static_cast<const char*>(map), qstrnlen(static_cast<const char*>(map), size));
                    ::munmap(map, size);
                }
            }
            ::close(fd);
        },
        [](void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {},
        [](void*, wl_keyboard*, uint32_t, wl_surface*) {},
        [](void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t) {},
        [](void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {},
        [](void*, wl_keyboard*, int32_t, int32_t) {},
    };
    wl_keyboard_add_listener(keyboard_, &listener, this);
}

void WaylandConnection::seatCapabilities(uint32_t capabilities)
{
    seatKeyboard(capabilities & WL_SEAT_CAPABILITY_KEYBOARD);
    const bool hasPointer = capabilities & WL_SEAT_CAPABILITY_POINTER;
    if (hasPointer == (pointer_ != nullptr))
        return;
    if (!hasPointer) {
        if (pointerSurface_)
            Q_EMIT pointer(pointerSurface_, PointerEvent::Leave, pointerAt_, 0);
        wl_pointer_destroy(pointer_);
        pointer_ = nullptr;
        pointerSurface_ = nullptr;
        return;
    }
    pointer_ = wl_seat_get_pointer(seat_);
    static const wl_pointer_listener listener = {
        // enter
        [](void* data, wl_pointer*, uint32_t, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
            auto* self = static_cast<WaylandConnection*>(data);
            self->pointerSurface_ = surface;
            self->pointerAt_ = QPointF(wl_fixed_to_double(x), wl_fixed_to_double(y));
            Q_EMIT self->pointer(surface, PointerEvent::Enter, self->pointerAt_, 0);
        },
        // leave
        [](void* data, wl_pointer*, uint32_t, wl_surface* surface) {
            auto* self = static_cast<WaylandConnection*>(data);
            if (self->pointerSurface_ == surface)
                self->pointerSurface_ = nullptr;
            Q_EMIT self->pointer(surface, PointerEvent::Leave, self->pointerAt_, 0);
        },
        // motion
        [](void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
            auto* self = static_cast<WaylandConnection*>(data);
            self->pointerAt_ = QPointF(wl_fixed_to_double(x), wl_fixed_to_double(y));
            if (self->pointerSurface_)
                Q_EMIT self->pointer(self->pointerSurface_, PointerEvent::Motion, self->pointerAt_, 0);
        },
        // button
        [](void* data, wl_pointer*, uint32_t, uint32_t, uint32_t button, uint32_t state) {
            auto* self = static_cast<WaylandConnection*>(data);
            if (self->pointerSurface_) {
                Q_EMIT self->pointer(self->pointerSurface_,
                                     state == WL_POINTER_BUTTON_STATE_PRESSED ? PointerEvent::Press
                                                                               : PointerEvent::Release,
                                     self->pointerAt_, button);
            }
        },
        // axis
        [](void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {},
    };
    wl_pointer_add_listener(pointer_, &listener, this);
}

void WaylandConnection::onGlobalRemove(void* data, wl_registry*, uint32_t name)
{
    auto* self = static_cast<WaylandConnection*>(data);
    self->globals_.removeIf([name](const Global& g) { return g.name == name; });
}

WaylandConnection::Toplevel* WaylandConnection::toplevelFor(zwlr_foreign_toplevel_handle_v1* handle)
{
    for (Toplevel& t : toplevelList_) {
        if (t.handle == handle)
            return &t;
    }
    return nullptr;
}

void WaylandConnection::addToplevel(zwlr_foreign_toplevel_handle_v1* handle)
{
    static const zwlr_foreign_toplevel_handle_v1_listener listener = {
        // title
        [](void* data, zwlr_foreign_toplevel_handle_v1* h, const char* title) {
            if (Toplevel* t = static_cast<WaylandConnection*>(data)->toplevelFor(h))
                t->title = QString::fromUtf8(title);
        },
        // app_id
        [](void* data, zwlr_foreign_toplevel_handle_v1* h, const char* appId) {
            if (Toplevel* t = static_cast<WaylandConnection*>(data)->toplevelFor(h))
                t->appId = QString::fromUtf8(appId);
        },
        [](void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {},
        [](void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {},
        // state: takes effect at done
        [](void* data, zwlr_foreign_toplevel_handle_v1* h, wl_array* states) {
            auto* self = static_cast<WaylandConnection*>(data);
            Toplevel* t = self->toplevelFor(h);
            if (!t)
                return;
            bool active = false;
            const auto* s = static_cast<const uint32_t*>(states->data);
            for (size_t i = 0; i < states->size / sizeof(uint32_t); ++i)
                active = active || s[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED;
            t->pendingActive = active;
        },
        // done
        [](void* data, zwlr_foreign_toplevel_handle_v1* h) {
            auto* self = static_cast<WaylandConnection*>(data);
            Toplevel* t = self->toplevelFor(h);
            if (!t)
                return;
            const bool becameActive = t->pendingActive && !t->activated;
            t->activated = t->pendingActive;
            if (becameActive)
                Q_EMIT self->toplevelActivated(t->appId, t->title);
        },
        // closed
        [](void* data, zwlr_foreign_toplevel_handle_v1* h) {
            auto* self = static_cast<WaylandConnection*>(data);
            self->toplevelList_.removeIf([h](const Toplevel& t) { return t.handle == h; });
            zwlr_foreign_toplevel_handle_v1_destroy(h);
        },
        // parent (version 3)
        [](void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*) {},
    };
    Toplevel t;
    t.handle = handle;
    t.serial = ++toplevelSerial_;
    toplevelList_.append(t);
    zwlr_foreign_toplevel_handle_v1_add_listener(handle, &listener, this);
}

const WaylandConnection::Toplevel* WaylandConnection::activeToplevel() const
{
    for (const Toplevel& t : toplevelList_) {
        if (t.activated)
            return &t;
    }
    return nullptr;
}

void WaylandConnection::activateToplevel(const Toplevel& toplevel)
{
    if (!seat_ || !toplevel.handle)
        return;
    zwlr_foreign_toplevel_handle_v1_activate(toplevel.handle, seat_);
    flush();
}

void WaylandConnection::readEvents()
{
    if (!display_)
        return;
    const auto broken = [this] {
        drop();
        Q_EMIT lost();
    };
    while (wl_display_prepare_read(display_) != 0) {
        if (wl_display_dispatch_pending(display_) < 0)
            return broken();
    }
    pollfd p {wl_display_get_fd(display_), POLLIN, 0};
    if (::poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
        if (wl_display_read_events(display_) < 0)
            return broken();
    } else {
        wl_display_cancel_read(display_);
        if (p.revents & (POLLHUP | POLLERR))
            return broken();
    }
    if (wl_display_dispatch_pending(display_) < 0)
        return broken();
    wl_display_flush(display_);
}

void WaylandConnection::flush()
{
    if (!display_)
        return;
    wl_display_dispatch_pending(display_);
    if (wl_display_flush(display_) < 0 && errno != EAGAIN) {
        drop();
        Q_EMIT lost();
    }
}

bool WaylandConnection::roundtrip()
{
    if (!display_)
        return false;
    if (wl_display_roundtrip(display_) < 0) {
        drop();
        Q_EMIT lost();
        return false;
    }
    return true;
}

bool WaylandConnection::dispatchUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer waited;
    waited.start();
    while (display_ && !done()) {
        const qint64 left = ms - waited.elapsed();
        if (left <= 0)
            return false;
        while (wl_display_prepare_read(display_) != 0)
            wl_display_dispatch_pending(display_);
        wl_display_flush(display_);
        pollfd p {wl_display_get_fd(display_), POLLIN, 0};
        if (::poll(&p, 1, int(std::min<qint64>(left, 50))) > 0) {
            if (wl_display_read_events(display_) < 0) {
                drop();
                Q_EMIT lost();
                return false;
            }
        } else {
            wl_display_cancel_read(display_);
        }
        wl_display_dispatch_pending(display_);
    }
    return display_ && done();
}
