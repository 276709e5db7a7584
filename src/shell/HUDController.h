#pragma once

#include <QObject>
#include <QQuickWindow>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVariantMap>

#include <functional>

class DictationModel;
class LayerShellPill;
class NotificationOffers;
class XwaylandPill;
class QQuickItem;
class QQuickRenderControl;

// Owns the one window of the floating status pill: creates it on first need,
// sizes it, places it on the screen under the pointer, shows and hides it and
// switches it between click-through and clickable. What it shows is decided
// by its QML root (HUDView), which follows the session object. The window
// never takes focus: it is an override-redirect tool window that refuses
// input focus, so the application the text is for stays active.
class HUDController : public QObject {
    Q_OBJECT
public:
    // Builds the (not yet shown) window whose root item is the pill's view.
    using PanelFactory = std::function<QQuickWindow*()>;

    explicit HUDController(QObject* parent = nullptr);
    ~HUDController() override;

    void setPanelFactory(PanelFactory factory);
    // Builds the same window rendered through the render control, for a
    // Wayland compositor with layer surfaces (the pill is shown on one of
    // those instead of as a window); without it such a compositor gets the
    // ordinary window.
    // `onShow` is told when the compositor starts or stops showing it (the
    // window itself is never shown).
    using OffscreenPanelFactory = std::function<QQuickWindow*(QQuickRenderControl*)>;
    using OffscreenShown = std::function<void(QQuickWindow*, bool)>;
    void setOffscreenPanelFactory(OffscreenPanelFactory factory, OffscreenShown onShow = {});
    // The reading-comfort text scale; 1 when none is given.
    void setTextScale(std::function<double()> scale);
    // The look the pill draws with, for a pill drawn by a process of its
    // own; lookChanged() sends it again.
    void setLook(std::function<QVariantMap()> look);
    void lookChanged();

    // Keeps the session weakly and builds the window shortly after.
    void attach(DictationModel* model);
    // The same without a session object of this process (the pill's own
    // process): whether the live preview shows is asked of `livePreview`.
    void attachView(std::function<bool()> livePreview);
    void show();
    void hide();
    void setClickable(bool clickable);

    QQuickWindow* panel() const { return panel_; }
    bool clickable() const { return clickable_; }
    // Whether the pill is drawn translucent (a compositor runs) or opaque
    // inside a rounded window shape.
    bool translucent() const { return translucent_; }
    // Whether the pill is shown on a layer surface of the compositor.
    bool onLayerSurface() const { return layerPill_ != nullptr; }
    // Whether the pill is drawn by a process of ours on the X server of a
    // Wayland compositor without layer surfaces.
    bool onXwayland() const { return xwaylandPill_ != nullptr; }
    bool shown() const;

    // The live-preview text trimmed, or "Listening…" when nothing is heard.
    static QString previewLine(const QString& partial);
    // 300 × 60 points (88 high with the live preview) times the text scale.
    static QSize panelSize(double scale, bool livePreview);
    // Centred on the available area, 96 points above its bottom.
    static QPoint placement(const QRect& available, const QSize& size);
    // Undo on the pill: forgets the variant the session learned on its own.
    static void undoLearn(DictationModel* model);

private Q_SLOTS:
    // The window's shape follows the pill: its outline when no compositor
    // blends, else the part that takes clicks while it is clickable.
    void updateShape();

private:
    void ensurePanel();
    void offerByNotifications();
    bool livePreview() const;
    double scale() const;
    QQuickItem* root() const;

    QPointer<QQuickWindow> panel_;
    QPointer<DictationModel> model_;
    std::function<bool()> livePreview_;
    PanelFactory factory_;
    OffscreenPanelFactory offscreenFactory_;
    OffscreenShown offscreenShown_;
    LayerShellPill* layerPill_ = nullptr;
    XwaylandPill* xwaylandPill_ = nullptr;
    NotificationOffers* notifications_ = nullptr;
    std::function<double()> scale_;
    std::function<QVariantMap()> look_;
    bool clickable_ = false;
    bool translucent_ = true;
};
