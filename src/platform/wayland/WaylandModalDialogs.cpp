#include "platform/wayland/WaylandModalDialogs.h"

#include "gtk-shell-client-protocol.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QVersionNumber>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <wayland-client.h>

#include <cstring>
#include <utility>

WaylandModalDialogs::WaylandModalDialogs(QObject* parent)
    : QObject(parent)
{
    if (QGuiApplication::platformName() != QLatin1String("wayland"))
        return;
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    display_ = native ? static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display")) : nullptr;
    if (!display_)
        return;
    queue_ = wl_display_create_queue(display_);
    auto* wrapped = static_cast<wl_display*>(wl_proxy_create_wrapper(display_));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapped), queue_);
    wl_registry* registry = wl_display_get_registry(wrapped);
    wl_proxy_wrapper_destroy(wrapped);
    static const wl_registry_listener listener = {&WaylandModalDialogs::onGlobal, &WaylandModalDialogs::onGlobalRemove};
    wl_registry_add_listener(registry, &listener, this);
    wl_display_roundtrip_queue(display_, queue_);
    wl_registry_destroy(registry);
    // Qt 6.8 marks its modal windows through xdg-dialog itself.
    if (dialogProtocol_ && QLibraryInfo::version() >= QVersionNumber(6, 8) && shell_) {
        gtk_shell1_destroy(shell_);
        shell_ = nullptr;
    }
    if (shell_)
        QCoreApplication::instance()->installEventFilter(this);
}

WaylandModalDialogs::~WaylandModalDialogs()
{
    for (const Marked& marked : std::as_const(marked_))
        gtk_surface1_release(marked.hint);
    if (shell_)
        gtk_shell1_destroy(shell_);
    if (queue_) {
        wl_display_flush(display_);
        wl_event_queue_destroy(queue_);
    }
}

void WaylandModalDialogs::onGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
                                   uint32_t version)
{
    auto* self = static_cast<WaylandModalDialogs*>(data);
    if (std::strcmp(interface, "xdg_wm_dialog_v1") == 0)
        self->dialogProtocol_ = true;
    // Version 4 on: a hint can be let go of (release).
    else if (std::strcmp(interface, gtk_shell1_interface.name) == 0 && version >= 4 && !self->shell_)
        self->shell_ = static_cast<gtk_shell1*>(wl_registry_bind(registry, name, &gtk_shell1_interface, 4));
}

bool WaylandModalDialogs::eventFilter(QObject* watched, QEvent* event)
{
    if (watched->isWindowType()) {
        if (event->type() == QEvent::Expose)
            mark(static_cast<QWindow*>(watched));
        else if (event->type() == QEvent::Hide)
            forget(static_cast<QWindow*>(watched));
    }
    return false;
}

// On the window's first expose, before its first frame maps it; again for
// the new surface a window gets each time it is shown.
void WaylandModalDialogs::mark(QWindow* window)
{
    // The compositor's events on the hints are of no use here.
    wl_display_dispatch_queue_pending(display_, queue_);
    if (window->modality() == Qt::NonModal || !window->transientParent() || !window->isExposed())
        return;
    auto* surface = static_cast<wl_surface*>(
        QGuiApplication::platformNativeInterface()->nativeResourceForWindow("surface", window));
    if (!surface || marked_.value(window).surface == surface)
        return;
    forget(window);
    gtk_surface1* hint = gtk_shell1_get_gtk_surface(shell_, surface);
    gtk_surface1_set_modal(hint);
    wl_display_flush(display_);
    marked_.insert(window, Marked {surface, hint});
    connect(window, &QObject::destroyed, this, &WaylandModalDialogs::forgetDestroyed, Qt::UniqueConnection);
}

void WaylandModalDialogs::forget(QWindow* window)
{
    const auto found = marked_.constFind(window);
    if (found == marked_.cend())
        return;
    gtk_surface1_release(found->hint);
    wl_display_flush(display_);
    marked_.erase(found);
}

void WaylandModalDialogs::forgetDestroyed(QObject* window)
{
    forget(static_cast<QWindow*>(window));
}
