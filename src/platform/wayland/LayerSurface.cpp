#include "platform/wayland/LayerSurface.h"

#include "platform/DesktopSession.h"
#include "platform/wayland/LayerShellProtocol.h"
#include "platform/wayland/WaylandConnection.h"

#include <QPainter>

#include <wayland-client.h>

#include <sys/mman.h>
#include <unistd.h>

struct LayerSurface::Buffer {
    wl_buffer* buffer = nullptr;
    void* data = nullptr;
    size_t bytes = 0;
    QSize pixels;
    bool busy = false;

    ~Buffer()
    {
        if (buffer)
            wl_buffer_destroy(buffer);
        if (data)
            munmap(data, bytes);
    }
};

LayerSurface::LayerSurface(WaylandConnection* connection, QObject* parent)
    : QObject(parent)
    , connection_(connection)
{
}

LayerSurface::~LayerSurface()
{
    hide();
    qDeleteAll(buffers_);
}

bool LayerSurface::available() const
{
    return connection_ && connection_->connected() && connection_->layerShell() && connection_->compositor()
        && connection_->shm();
}

const char* LayerSurface::layerNamespace()
{
    // KWin makes a layer surface of any other name a normal window, which a
    // click activates, keyboard and all, whatever its keyboard
    // interactivity; a dock it leaves the keyboard alone.
    return DesktopSession::current().compositor == DesktopSession::Compositor::KWin ? "dock" : "vocelle-pill";
}

void LayerSurface::show(QSize size, int bottomMargin)
{
    if (!available() || size.isEmpty())
        return;
    if (surface_ && size == size_)
        return;
    hide();
    size_ = size;
    surface_ = wl_compositor_create_surface(connection_->compositor());
    applyInputRegion();
    layer_ = zwlr_layer_shell_v1_get_layer_surface(connection_->layerShell(), surface_, nullptr,
                                                   ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, layerNamespace());
    static const zwlr_layer_surface_v1_listener listener = {
        // configure
        [](void* data, zwlr_layer_surface_v1* layer, uint32_t serial, uint32_t, uint32_t) {
            auto* self = static_cast<LayerSurface*>(data);
            zwlr_layer_surface_v1_ack_configure(layer, serial);
            const bool first = !self->configured_;
            self->configured_ = true;
            if (first) {
                self->commitPending();
                Q_EMIT self->frameWanted();
            }
        },
        // closed
        [](void* data, zwlr_layer_surface_v1*) {
            auto* self = static_cast<LayerSurface*>(data);
            self->hide();
        },
    };
    zwlr_layer_surface_v1_add_listener(layer_, &listener, this);
    zwlr_layer_surface_v1_set_size(layer_, uint32_t(size.width()), uint32_t(size.height()));
    zwlr_layer_surface_v1_set_anchor(layer_, ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM);
    zwlr_layer_surface_v1_set_margin(layer_, 0, 0, bottomMargin, 0);
    // Zero: placed inside the area the panels leave (their exclusive
    // zones), the margin counted from its bottom, as the window is on X11.
    zwlr_layer_surface_v1_set_exclusive_zone(layer_, 0);
    zwlr_layer_surface_v1_set_keyboard_interactivity(layer_, 0);
    wl_surface_commit(surface_);
    connection_->flush();
}

void LayerSurface::setInputRegion(const QRegion& region)
{
    if (region == input_)
        return;
    input_ = region;
    if (!surface_)
        return;
    applyInputRegion();
    wl_surface_commit(surface_);
    connection_->flush();
}

void LayerSurface::applyInputRegion()
{
    wl_region* region = wl_compositor_create_region(connection_->compositor());
    for (const QRect& r : input_)
        wl_region_add(region, r.x(), r.y(), r.width(), r.height());
    wl_surface_set_input_region(surface_, region);
    wl_region_destroy(region);
}

void LayerSurface::hide()
{
    if (layer_)
        zwlr_layer_surface_v1_destroy(layer_);
    if (surface_)
        wl_surface_destroy(surface_);
    layer_ = nullptr;
    surface_ = nullptr;
    configured_ = false;
    if (connection_)
        connection_->flush();
}

LayerSurface::Buffer* LayerSurface::freeBuffer(QSize pixels)
{
    for (Buffer* b : std::as_const(buffers_)) {
        if (!b->busy && b->pixels == pixels)
            return b;
    }
    // Buffers of another size are of no more use once free.
    buffers_.removeIf([&](Buffer* b) {
        const bool stale = !b->busy && b->pixels != pixels;
        if (stale)
            delete b;
        return stale;
    });
    if (buffers_.size() >= 3)
        return nullptr;
    const int stride = pixels.width() * 4;
    const size_t bytes = size_t(stride) * size_t(pixels.height());
    const int fd = memfd_create("vocelle-pill", MFD_CLOEXEC);
    if (fd < 0)
        return nullptr;
    if (ftruncate(fd, off_t(bytes)) != 0) {
        ::close(fd);
        return nullptr;
    }
    void* data = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (data == MAP_FAILED) {
        ::close(fd);
        return nullptr;
    }
    auto* b = new Buffer;
    b->data = data;
    b->bytes = bytes;
    b->pixels = pixels;
    wl_shm_pool* pool = wl_shm_create_pool(connection_->shm(), fd, int32_t(bytes));
    b->buffer = wl_shm_pool_create_buffer(pool, 0, pixels.width(), pixels.height(), stride, WL_SHM_FORMAT_ARGB8888);
    wl_shm_pool_destroy(pool);
    ::close(fd);
    static const wl_buffer_listener listener = {
        [](void* data, wl_buffer*) { static_cast<Buffer*>(data)->busy = false; },
    };
    wl_buffer_add_listener(b->buffer, &listener, b);
    buffers_.append(b);
    return b;
}

void LayerSurface::present(const QImage& frame)
{
    pending_ = frame;
    commitPending();
}

void LayerSurface::commitPending()
{
    if (!surface_ || !configured_ || pending_.isNull())
        return;
    const QSize pixels = pending_.size();
    Buffer* b = freeBuffer(pixels);
    if (!b)
        return; // the compositor still reads the others: the next frame comes later
    QImage target(static_cast<uchar*>(b->data), pixels.width(), pixels.height(), pixels.width() * 4,
                  QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    {
        QPainter painter(&target);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, pending_.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
    b->busy = true;
    const int scale = qMax(1, pixels.width() / qMax(1, size_.width()));
    if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(surface_)) >= 3)
        wl_surface_set_buffer_scale(surface_, scale);
    wl_surface_attach(surface_, b->buffer, 0, 0);
    wl_surface_damage(surface_, 0, 0, size_.width(), size_.height());
    wl_surface_commit(surface_);
    pending_ = QImage();
    connection_->flush();
}
