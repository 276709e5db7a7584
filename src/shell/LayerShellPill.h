#pragma once

#include <QImage>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRegion>
#include <QSize>

#include <functional>
#include <memory>

class LayerSurface;
class QOffscreenSurface;
class QOpenGLContext;
class QOpenGLFramebufferObject;
class QQuickRenderControl;
class QQuickWindow;
class QTimer;
class WaylandConnection;

// The status pill on a Wayland compositor with layer surfaces: Qt 6.4 would
// make any window of ours an ordinary toplevel that takes the focus, so the
// pill's scene is rendered off screen (software or OpenGL, as the rest of
// the program renders) and each frame is shown on an overlay layer surface
// of our own Wayland connection, which never takes the keyboard. Where it
// is made clickable, the pointer's clicks there reach its scene.
class LayerShellPill final : public QObject {
    Q_OBJECT
public:
    using Factory = std::function<QQuickWindow*(QQuickRenderControl*)>;

    LayerShellPill(WaylandConnection* connection, QObject* parent = nullptr);
    ~LayerShellPill() override;

    // Whether the compositor offers layer surfaces.
    static bool available(WaylandConnection* connection);

    // Builds the off-screen window through the factory; null on failure.
    QQuickWindow* build(const Factory& factory);
    QQuickWindow* window() const { return window_; }

    void show(QSize size, int bottomMargin);
    void hide();
    bool shown() const;

    // Where the pill takes clicks, in its points: nowhere when empty (they
    // go through to the window underneath).
    void setInputRegion(const QRegion& region);

private:
    void deliverPointer(int event, QPointF at, quint32 button);
    void scheduleFrame();
    void renderFrame();
    bool prepareTarget(QSize pixels);

    WaylandConnection* connection_;
    std::unique_ptr<LayerSurface> surface_;
    QQuickRenderControl* control_ = nullptr;
    QPointer<QQuickWindow> window_;
    QTimer* frameTimer_ = nullptr;
    bool initialized_ = false;
    bool software_ = true;
    QImage image_; // the software renderer's target
    Qt::MouseButtons buttons_;
    std::unique_ptr<QOpenGLContext> context_;
    std::unique_ptr<QOffscreenSurface> offscreen_;
    std::unique_ptr<QOpenGLFramebufferObject> fbo_;
};
