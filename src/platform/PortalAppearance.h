#pragma once

#include "platform/DesktopAppearance.h"

#include <QDBusVariant>
#include <optional>

// The desktop portal's settings: "org.freedesktop.appearance" "contrast"
// (1: higher contrast) and "org.gnome.desktop.interface" "enable-animations"
// (false: reduce motion), read once without blocking and followed through
// SettingChanged. VOCELLE_INCREASED_CONTRAST and VOCELLE_REDUCE_MOTION ("1" or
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

    std::optional<bool> contrastPinned_;
    std::optional<bool> motionPinned_;
    bool contrast_ = false;
    bool reduceMotion_ = false;
};
