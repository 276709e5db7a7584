#pragma once

#include <QHash>
#include <QObject>

class QWindow;
struct wl_display;
struct wl_event_queue;
struct wl_surface;
struct gtk_shell1;
struct gtk_surface1;

// Tells GNOME's compositor which of the application's windows are modal
// dialogs of their parent. Not told, mutter may give the keyboard to a
// parent its dialog blocks (when another program's dialog closes, say), and
// every key is lost there; told, it focuses the dialog in the parent's place.
// Qt 6.8 says the same itself where the compositor offers xdg-dialog.
// Speaks on Qt's own connection, on a queue of its own.
class WaylandModalDialogs : public QObject {
public:
    // Watches every window while it lives; does nothing outside a Wayland
    // session or where the compositor has no use for the hint.
    explicit WaylandModalDialogs(QObject* parent = nullptr);
    ~WaylandModalDialogs() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static void onGlobal(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                         uint32_t version);
    static void onGlobalRemove(void*, struct wl_registry*, uint32_t) { }

    void mark(QWindow* window);
    void forget(QWindow* window);
    void forgetDestroyed(QObject* window);

    struct Marked {
        wl_surface* surface = nullptr;
        gtk_surface1* hint = nullptr;
    };

    wl_display* display_ = nullptr;
    wl_event_queue* queue_ = nullptr;
    gtk_shell1* shell_ = nullptr;
    bool dialogProtocol_ = false;
    QHash<QWindow*, Marked> marked_;
};
