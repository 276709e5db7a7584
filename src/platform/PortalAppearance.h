#pragma once

#include "platform/DesktopAppearance.h"

#include <QDBusVariant>
#include <optional>

// The desktop portal's settings: "org.freedesktop.appearance" "contrast"
// (1: higher contrast) and "org.gnome.desktop.interface" "enable-animations"
// (false: reduce motion), read once without blocking and followed through
// SettingChanged. Where the portal has no contrast key (as on GNOME 43),
// GNOME's own High Contrast switch ("org.gnome.desktop.a11y.interface"
// "high-contrast") stands in for it. VOCELLE_INCREASED_CONTRAST and VOCELLE_REDUCE_MOTION ("1" or
// "0") pin a flag, so tests see the same look on every desktop.
class PortalAppearance : public DesktopAppearance {
    Q_OBJECT
public:
    explicit PortalAppearance(QObject* parent = nullptr);

    bool increasedContrast() const override { return contrast_; }
    bool reduceMotion() const override { return reduceMotion_; }

private Q_SLOTS:
    void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void read(const QString& group, const QString& key);
    void apply(const QString& group, const QString& key, const QVariant& value);

    void setContrast(bool on);

    std::optional<bool> contrastPinned_;
    // What the portal's contrast key says, once it has answered; GNOME's
    // switch counts only without it.
    std::optional<bool> portalContrast_;
    bool gnomeHighContrast_ = false;
    std::optional<bool> motionPinned_;
    bool contrast_ = false;
    bool reduceMotion_ = false;
};
