#include "shell/HUDController.h"

#include "app/DictationModel.h"
#include "platform/X11Compositor.h"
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

void HUDController::setTextScale(std::function<double()> scale)
{
    scale_ = std::move(scale);
}

void HUDController::attach(DictationModel* model)
{
    model_ = model;
    QTimer::singleShot(0, this, [this] { ensurePanel(); });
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
    if (panel_ || !model_ || !factory_)
        return;
    QQuickWindow* window = factory_();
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
    window->resize(panelSize(scale(), model_->config().hudLivePreview));
    if (QQuickItem* item = root()) {
        item->setProperty("translucent", translucent_);
        if (!translucent_) {
            connect(item, SIGNAL(pillChanged()), this, SLOT(updateShape()));
            connect(item, SIGNAL(pillRadiusChanged()), this, SLOT(updateShape()));
        }
    }
    updateShape();
}

void HUDController::updateShape()
{
    if (!panel_ || translucent_)
        return;
    QQuickItem* item = root();
    if (!item)
        return;
    const QRectF pill = item->property("pill").toRectF();
    const qreal radius = item->property("pillRadius").toReal();
    if (pill.isEmpty()) {
        panel_->setMask(QRegion());
        return;
    }
    QPainterPath path;
    path.addRoundedRect(pill, radius, radius);
    panel_->setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void HUDController::show()
{
    ensurePanel();
    if (!panel_)
        return;
    const bool live = model_ ? model_->config().hudLivePreview : false;
    panel_->resize(panelSize(scale(), live));
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen)
        panel_->setPosition(placement(screen->availableGeometry(), panel_->size()));
    panel_->show();
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        panel_->raise();
}

void HUDController::hide()
{
    if (!panel_)
        return;
    panel_->hide();
    setClickable(false);
}

void HUDController::setClickable(bool clickable)
{
    if (!panel_)
        return;
    clickable_ = clickable;
    panel_->setFlag(Qt::WindowTransparentForInput, !clickable);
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
