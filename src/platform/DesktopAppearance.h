#pragma once

#include <QObject>

// The desktop's accessibility display preferences: increased contrast and
// reduced motion. Implementations say `changed` whenever either flips.
class DesktopAppearance : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool increasedContrast() const = 0;
    virtual bool reduceMotion() const = 0;

Q_SIGNALS:
    void changed();
};
