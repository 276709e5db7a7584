#include "ui/kit/ScreenReader.h"

#include <QAccessible>

class ScreenReader::Observer : public QAccessible::ActivationObserver {
public:
    explicit Observer(ScreenReader* owner)
        : owner_(owner)
    {
    }
    void accessibilityActiveChanged(bool) override { Q_EMIT owner_->activeChanged(); }

private:
    ScreenReader* owner_;
};

ScreenReader::ScreenReader(QObject* parent)
    : QObject(parent)
    , observer_(new Observer(this))
{
    QAccessible::installActivationObserver(observer_);
}

ScreenReader::~ScreenReader()
{
    QAccessible::removeActivationObserver(observer_);
    delete observer_;
}

bool ScreenReader::active() const
{
    return QAccessible::isActive();
}
