#include "platform/PortalAppearance.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {

const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString interface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString gnomeInterface = QStringLiteral("org.gnome.desktop.interface");
const QString gnomeAccessibility = QStringLiteral("org.gnome.desktop.a11y.interface");

std::optional<bool> pinned(const char* name)
{
    const QByteArray v = qgetenv(name);
    if (v == "1")
        return true;
    if (v == "0")
        return false;
    return std::nullopt;
}

// The portal's Read answers a variant inside a variant.
QVariant unwrap(QVariant v)
{
    for (int i = 0; i < 3; ++i) {
        if (v.canConvert<QDBusVariant>() && v.userType() == qMetaTypeId<QDBusVariant>())
            v = qvariant_cast<QDBusVariant>(v).variant();
        else if (v.userType() == qMetaTypeId<QDBusArgument>()) {
            QDBusVariant inner;
            qvariant_cast<QDBusArgument>(v) >> inner;
            v = inner.variant();
        } else
            break;
    }
    return v;
}

} // namespace

PortalAppearance::PortalAppearance(QObject* parent)
    : DesktopAppearance(parent)
    , contrastPinned_(pinned("VOCELLE_INCREASED_CONTRAST"))
    , motionPinned_(pinned("VOCELLE_REDUCE_MOTION"))
{
    contrast_ = contrastPinned_.value_or(false);
    reduceMotion_ = motionPinned_.value_or(false);
    if (contrastPinned_ && motionPinned_)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    bus.connect(service, path, interface, QStringLiteral("SettingChanged"), this,
                SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    if (!contrastPinned_) {
        read(appearance, QStringLiteral("contrast"));
        read(gnomeAccessibility, QStringLiteral("high-contrast"));
    }
    if (!motionPinned_)
        read(gnomeInterface, QStringLiteral("enable-animations"));
}

void PortalAppearance::read(const QString& group, const QString& key)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Read"));
    call << group << key;
    // Without a portal the call fails; it must never hold up the start.
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, 3000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, group, key] {
        watcher->deleteLater();
        const QDBusMessage reply = watcher->reply();
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return;
        apply(group, key, unwrap(reply.arguments().first()));
    });
}

void PortalAppearance::onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value)
{
    apply(group, key, unwrap(value.variant()));
}

void PortalAppearance::apply(const QString& group, const QString& key, const QVariant& value)
{
    if (group == appearance && key == QLatin1String("contrast") && !contrastPinned_) {
        portalContrast_ = value.toUInt() == 1;
        setContrast(*portalContrast_);
    } else if (group == gnomeAccessibility && key == QLatin1String("high-contrast") && !contrastPinned_) {
        gnomeHighContrast_ = value.toBool();
        setContrast(portalContrast_.value_or(gnomeHighContrast_));
    } else if (group == gnomeInterface && key == QLatin1String("enable-animations") && !motionPinned_) {
        const bool reduce = !value.toBool();
        if (reduce != reduceMotion_) {
            reduceMotion_ = reduce;
            Q_EMIT changed();
        }
    }
}

void PortalAppearance::setContrast(bool on)
{
    if (on == contrast_)
        return;
    contrast_ = on;
    Q_EMIT changed();
}
