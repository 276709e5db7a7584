#include "shell/LayerShellPill.h"

#include "platform/wayland/LayerSurface.h"
#include "platform/wayland/WaylandConnection.h"

#include <QGuiApplication>
#include <QEnterEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QQuickGraphicsDevice>
#include <QQuickItem>
#include <QQuickRenderControl>
#include <QQuickRenderTarget>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>

namespace {

// QT_LOGGING_RULES="vocelle.hud.info=true" says when the compositor shows it.
Q_LOGGING_CATEGORY(hudLog, "vocelle.hud", QtWarningMsg)

} // namespace

LayerShellPill::LayerShellPill(WaylandConnection* connection, QObject* parent)
    : QObject(parent)
    , connection_(connection)
    , surface_(std::make_unique<LayerSurface>(connection))
{
    frameTimer_ = new QTimer(this);
    frameTimer_->setSingleShot(true);
    frameTimer_->setInterval(16);
    connect(frameTimer_, &QTimer::timeout, this, &LayerShellPill::renderFrame);
    connect(surface_.get(), &LayerSurface::frameWanted, this, [this] {
        qCInfo(hudLog).noquote() << QStringLiteral("pill: on the overlay layer, %1x%2")
                                        .arg(window_ ? window_->width() : 0)
                                        .arg(window_ ? window_->height() : 0);
        scheduleFrame();
    });
    if (connection_) {
        connect(connection_, &WaylandConnection::pointer, this,
                [this](wl_surface* surface, WaylandConnection::PointerEvent event, QPointF at, quint32 button) {
                    if (surface && surface == surface_->surface())
                        deliverPointer(int(event), at, button);
                });
    }
}

LayerShellPill::~LayerShellPill()
{
    surface_->hide();
    if (context_ && offscreen_)
        context_->makeCurrent(offscreen_.get());
    fbo_.reset();
    delete window_.data();
    delete control_;
    if (context_)
        context_->doneCurrent();
}

bool LayerShellPill::available(WaylandConnection* connection)
{
    return connection && connection->connected() && connection->layerShell() && connection->compositor()
        && connection->shm();
}

QQuickWindow* LayerShellPill::build(const Factory& factory)
{
    if (window_)
        return window_;
    control_ = new QQuickRenderControl;
    QQuickWindow* window = factory ? factory(control_) : nullptr;
    if (!window) {
        delete control_;
        control_ = nullptr;
        return nullptr;
    }
    window_ = window;
    software_ = QQuickWindow::graphicsApi() == QSGRendererInterface::Software
        || QQuickWindow::sceneGraphBackend() == QLatin1String("software")
        || qEnvironmentVariable("QT_QUICK_BACKEND") == QLatin1String("software");
    if (!software_) {
        context_ = std::make_unique<QOpenGLContext>();
        context_->setFormat(window->format());
        offscreen_ = std::make_unique<QOffscreenSurface>();
        offscreen_->setFormat(window->format());
        offscreen_->create();
        if (!context_->create() || !context_->makeCurrent(offscreen_.get())) {
            delete window;
            delete control_;
            control_ = nullptr;
            return nullptr;
        }
        window->setGraphicsDevice(QQuickGraphicsDevice::fromOpenGLContext(context_.get()));
    }
    connect(control_, &QQuickRenderControl::renderRequested, this, &LayerShellPill::scheduleFrame);
    connect(control_, &QQuickRenderControl::sceneChanged, this, &LayerShellPill::scheduleFrame);
    return window;
}

bool LayerShellPill::shown() const
{
    return surface_->shown();
}

void LayerShellPill::show(QSize size, int bottomMargin)
{
    if (!window_)
        return;
    window_->resize(size);
    if (QQuickItem* content = window_->contentItem()) {
        content->setSize(size);
        for (QQuickItem* child : content->childItems())
            child->setSize(size);
    }
    surface_->show(size, bottomMargin);
    scheduleFrame();
}

void LayerShellPill::hide()
{
    frameTimer_->stop();
    buttons_ = Qt::NoButton;
    surface_->hide();
}

void LayerShellPill::setInputRegion(const QRegion& region)
{
    surface_->setInputRegion(region);
}

// The pointer over the layer surface, handed to the off-screen scene as the
// events of a window of its own (the surface's points are the window's).
void LayerShellPill::deliverPointer(int event, QPointF at, quint32 button)
{
    if (!window_)
        return;
    using Event = WaylandConnection::PointerEvent;
    switch (Event(event)) {
    case Event::Enter: {
        QEnterEvent enter(at, at, at);
        QCoreApplication::sendEvent(window_, &enter);
        return;
    }
    case Event::Leave: {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(window_, &leave);
        return;
    }
    case Event::Motion: {
        QMouseEvent move(QEvent::MouseMove, at, at, Qt::NoButton, buttons_, Qt::NoModifier);
        QCoreApplication::sendEvent(window_, &move);
        return;
    }
    case Event::Press:
    case Event::Release: {
        // The evdev codes of the left, right and middle buttons.
        const Qt::MouseButton which = button == 0x110 ? Qt::LeftButton
            : button == 0x111                       ? Qt::RightButton
            : button == 0x112                       ? Qt::MiddleButton
                                                    : Qt::NoButton;
        if (which == Qt::NoButton)
            return;
        const bool press = Event(event) == Event::Press;
        if (press)
            qCInfo(hudLog).noquote() << QStringLiteral("pill: pressed at %1,%2").arg(qRound(at.x())).arg(qRound(at.y()));
        buttons_.setFlag(which, press);
        QMouseEvent click(press ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, at, at, which, buttons_,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(window_, &click);
        return;
    }
    }
}

void LayerShellPill::scheduleFrame()
{
    if (surface_->shown() && !frameTimer_->isActive())
        frameTimer_->start();
}

bool LayerShellPill::prepareTarget(QSize pixels)
{
    if (software_) {
        if (image_.size() != pixels) {
            image_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
            window_->setRenderTarget(QQuickRenderTarget::fromPaintDevice(&image_));
        }
        image_.fill(Qt::transparent);
    } else {
        if (!context_->makeCurrent(offscreen_.get()))
            return false;
        if (!fbo_ || fbo_->size() != pixels) {
            fbo_ = std::make_unique<QOpenGLFramebufferObject>(pixels, QOpenGLFramebufferObject::CombinedDepthStencil);
            window_->setRenderTarget(QQuickRenderTarget::fromOpenGLTexture(fbo_->texture(), pixels));
        }
    }
    // The software renderer needs no graphics device made ready.
    if (!initialized_) {
        initialized_ = software_ || control_->initialize();
        if (!initialized_)
            return false;
    }
    return true;
}

void LayerShellPill::renderFrame()
{
    if (!window_ || !surface_->shown() || !surface_->configured())
        return;
    const qreal ratio = window_->devicePixelRatio() > 0 ? window_->devicePixelRatio() : 1.0;
    const int scale = qMax(1, qRound(ratio));
    const QSize pixels = window_->size() * scale;
    if (pixels.isEmpty() || !prepareTarget(pixels))
        return;
    control_->polishItems();
    control_->beginFrame();
    control_->sync();
    control_->render();
    control_->endFrame();
    if (software_) {
        surface_->present(image_);
    } else {
        surface_->present(fbo_->toImage());
        context_->doneCurrent();
    }
}
