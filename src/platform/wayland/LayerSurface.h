#pragma once

#include <QImage>
#include <QObject>
#include <QRegion>
#include <QSize>

struct wl_buffer;
struct wl_surface;
struct wl_region;
struct zwlr_layer_surface_v1;
class WaylandConnection;

// A surface on the compositor's overlay layer (wlr-layer-shell): above every
// window, on every workspace, never given the keyboard and taking pointer
// input only where told, anchored to the bottom centre of the output. Shows
// frames drawn by the caller, copied into shared-memory buffers.
class LayerSurface final : public QObject {
    Q_OBJECT
public:
    explicit LayerSurface(WaylandConnection* connection, QObject* parent = nullptr);
    ~LayerSurface() override;

    // Whether the compositor offers layer surfaces.
    bool available() const;
    // The name the surface is made under: what the compositor takes it for.
    static const char* layerNamespace();

    // Maps the surface at this size in surface points, `bottomMargin` above
    // the bottom of the output's area that panels leave free.
    void show(QSize size, int bottomMargin);
    void hide();
    bool shown() const { return surface_ != nullptr; }
    // Whether the compositor has configured the surface, so frames show.
    bool configured() const { return configured_; }

    // Where the pointer's clicks land on the surface, in its points; empty
    // (the default): nowhere, they go through to what is underneath.
    void setInputRegion(const QRegion& region);
    wl_surface* surface() const { return surface_; }

    // Shows the frame (premultiplied ARGB, any size: it is scaled to the
    // surface's pixels) once the surface is configured.
    void present(const QImage& frame);

Q_SIGNALS:
    // The compositor configured the surface: a frame is wanted.
    void frameWanted();

private:
    struct Buffer;
    Buffer* freeBuffer(QSize pixels);
    void commitPending();
    void applyInputRegion();

    WaylandConnection* connection_;
    wl_surface* surface_ = nullptr;
    zwlr_layer_surface_v1* layer_ = nullptr;
    QSize size_;
    QRegion input_;
    bool configured_ = false;
    QImage pending_;
    QList<Buffer*> buffers_;
};
