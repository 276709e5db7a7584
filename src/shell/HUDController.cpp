#include "shell/HUDController.h"

#include "app/DictationModel.h"
#include "platform/DesktopSession.h"
#include "platform/X11Compositor.h"
#include "platform/wayland/WaylandConnection.h"
#include "shell/LayerShellPill.h"
#include "shell/NotificationOffers.h"
#include "shell/XwaylandPill.h"
#include "app/A11yAnnounce.h"
#include "vocabulary/Vocabulary.h"
#include "platform/X11InputShape.h"
#include "text/TextUtil.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPainterPath>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegion>
#include <QScreen>
#include <QTimer>

#include <cmath>

namespace {

constexpr int bottomGap = 96;

bool compositorRuns()
{
    // Only X11 can lack one; offscreen and other platforms blend.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return true;
    return X11Compositor::running();
}

} // namespace

HUDController::HUDController(QObject* parent)
    : QObject(parent)
{
}

HUDController::~HUDController()
{
    delete panel_.data();
}

void HUDController::setPanelFactory(PanelFactory factory)
{
    factory_ = std::move(factory);
}

void HUDController::setOffscreenPanelFactory(OffscreenPanelFactory factory, OffscreenShown onShow)
{
    offscreenFactory_ = std::move(factory);
    offscreenShown_ = std::move(onShow);
}

bool HUDController::shown() const
{
    if (xwaylandPill_)
        return xwaylandPill_->shown();
    if (layerPill_)
        return layerPill_->shown();
    return panel_ && panel_->isVisible();
}

void HUDController::setTextScale(std::function<double()> scale)
{
    scale_ = std::move(scale);
}

void HUDController::setLook(std::function<QVariantMap()> look)
{
    look_ = std::move(look);
    if (xwaylandPill_)
        xwaylandPill_->setLook(look_);
}

void HUDController::lookChanged()
{
    if (xwaylandPill_)
        xwaylandPill_->lookChanged();
}

void HUDController::attach(DictationModel* model)
{
    model_ = model;
    if (!model)
        return;
    attachView([this] { return model_ && model_->config().hudLivePreview; });
}

void HUDController::attachView(std::function<bool()> livePreview)
{
    livePreview_ = std::move(livePreview);
    QTimer::singleShot(0, this, [this] { ensurePanel(); });
}

bool HUDController::livePreview() const
{
    return livePreview_ && livePreview_();
}

double HUDController::scale() const
{
    const double s = scale_ ? scale_() : 1.0;
    return s > 0 ? s : 1.0;
}

QQuickItem* HUDController::root() const
{
    if (!panel_)
        return nullptr;
    const QList<QQuickItem*> children = panel_->contentItem()->childItems();
    return children.isEmpty() ? nullptr : children.first();
}

void HUDController::ensurePanel()
{
    if (panel_ || xwaylandPill_ || notifications_ || !livePreview_ || !factory_)
        return;
    QQuickWindow* window = nullptr;
    // On a Wayland compositor with layer surfaces, on one of those.
    WaylandConnection* wayland = DesktopSession::current().kind == DesktopSession::Kind::Wayland
        ? WaylandConnection::shared() : nullptr;
    if (offscreenFactory_ && LayerShellPill::available(wayland)) {
        layerPill_ = new LayerShellPill(wayland, this);
        window = layerPill_->build(offscreenFactory_);
        if (!window) {
            delete layerPill_;
            layerPill_ = nullptr;
        }
    }
    // Any other window of ours would be an ordinary one on Wayland, which
    // takes the focus from the application the text is for: drawn by a
    // process of ours on the compositor's X server then.
    // Without an X server the offers go out as notifications.
    if (!window && wayland) {
        if (model_ && XwaylandPill::possible()) {
            xwaylandPill_ = new XwaylandPill(model_, this);
            xwaylandPill_->setLook(look_);
            connect(xwaylandPill_, &XwaylandPill::gaveUp, this, &HUDController::offerByNotifications);
            if (xwaylandPill_->start())
                return;
            delete xwaylandPill_;
            xwaylandPill_ = nullptr;
        }
        offerByNotifications();
        return;
    }
    if (!window)
        window = factory_();
    if (!window)
        return;
    panel_ = window;
    translucent_ = compositorRuns();
    window->setObjectName(QStringLiteral("hud"));
    window->setTitle(QStringLiteral("Vocelle"));
    window->setFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                     Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput);
    if (translucent_) {
        QSurfaceFormat format = window->format();
        format.setAlphaBufferSize(8);
        window->setFormat(format);
        window->setColor(Qt::transparent);
    } else {
        window->setColor(Qt::black); // outside the pill's shape, never seen
    }
    window->resize(panelSize(scale(), livePreview()));
    if (QQuickItem* item = root()) {
        item->setProperty("translucent", translucent_);
        connect(item, SIGNAL(pillChanged()), this, SLOT(updateShape()));
        connect(item, SIGNAL(pillRadiusChanged()), this, SLOT(updateShape()));
    }
    updateShape();
}

void HUDController::offerByNotifications()
{
    if (xwaylandPill_) {
        xwaylandPill_->deleteLater();
        xwaylandPill_ = nullptr;
    }
    if (notifications_ || !model_)
        return;
    notifications_ = new NotificationOffers(model_, this);
    notifications_->start();
}

void HUDController::updateShape()
{
    if (!panel_)
        return;
    QQuickItem* item = root();
    if (!item)
        return;
    const QRectF pill = item->property("pill").toRectF();
    const qreal radius = item->property("pillRadius").toReal();
    // The pill's rounded shape, in the given pixels per point.
    const auto shape = [&](qreal ratio) {
        if (pill.isEmpty())
            return QRegion();
        QPainterPath path;
        path.addRoundedRect(QRectF(pill.topLeft() * ratio, pill.size() * ratio), radius * ratio, radius * ratio);
        return QRegion(path.toFillPolygon().toPolygon());
    };
    if (layerPill_) {
        // The layer surface is drawn by us whole; only the pill takes clicks,
        // and only while it is clickable.
        layerPill_->setInputRegion(clickable_ ? shape(1) : QRegion());
        return;
    }
    if (!translucent_) {
        // Cut to the pill: the cut also bounds where clicks land. No pill
        // leaves the whole window.
        panel_->setMask(shape(1));
        return;
    }
    // Drawn over the whole window (the margin is clear), but only the pill
    // takes clicks.
    if (clickable_)
        X11InputShape::set(panel_, shape(panel_->devicePixelRatio()));
}

void HUDController::show()
{
    ensurePanel();
    if (xwaylandPill_) {
        xwaylandPill_->show();
        return;
    }
    if (!panel_)
        return;
    panel_->resize(panelSize(scale(), livePreview()));
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (layerPill_) {
        // The compositor places it: bottom centre of the output.
        layerPill_->show(panel_->size(), bottomGap);
        if (offscreenShown_)
            offscreenShown_(panel_, layerPill_->shown());
        return;
    }
    if (screen)
        panel_->setPosition(placement(screen->availableGeometry(), panel_->size()));
    panel_->show();
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        panel_->raise();
}

void HUDController::hide()
{
    if (xwaylandPill_)
        xwaylandPill_->hide();
    if (!panel_)
        return;
    if (layerPill_) {
        layerPill_->hide();
        if (offscreenShown_)
            offscreenShown_(panel_, false);
    } else {
        panel_->hide();
    }
    setClickable(false);
}

void HUDController::setClickable(bool clickable)
{
    if (xwaylandPill_)
        xwaylandPill_->setClickable(clickable);
    if (!panel_)
        return;
    clickable_ = clickable;
    if (!layerPill_)
        panel_->setFlag(Qt::WindowTransparentForInput, !clickable);
    updateShape();
}

QString HUDController::previewLine(const QString& partial)
{
    const QString line = TextUtil::trimmed(partial);
    return line.isEmpty() ? QStringLiteral("Listening\u2026") : line;
}

QSize HUDController::panelSize(double scale, bool livePreview)
{
    return QSize(int(std::lround(300 * scale)), int(std::lround((livePreview ? 88 : 60) * scale)));
}

QPoint HUDController::placement(const QRect& available, const QSize& size)
{
    const int x = available.x() + (available.width() - size.width()) / 2;
    const int y = available.y() + available.height() - bottomGap - size.height();
    return QPoint(x, y);
}

void HUDController::undoLearn(DictationModel* model)
{
    if (!model)
        return;
    const std::optional<LearnPrompt> prompt = model->learnPrompt();
    if (!prompt || !prompt->confirmed)
        return;
    Vocabulary::removeVariant(prompt->term, prompt->variant);
    A11yAnnounce::say(QStringLiteral("Removed ") + prompt->term, false);
    model->dismissLearnPrompt();
}
