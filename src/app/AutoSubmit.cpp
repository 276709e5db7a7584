#include "app/AutoSubmit.h"

namespace AutoSubmit {

bool clashes(const QString& setting, const QList<qint64>& hotKeyModifiers)
{
    qint64 bit = 0;
    if (setting == QLatin1String("shift"))
        bit = 512;
    else if (setting == QLatin1String("option"))
        bit = 2048;
    else
        return false;
    for (const qint64 mask : hotKeyModifiers) {
        if (mask & bit)
            return true;
    }
    return false;
}

} // namespace AutoSubmit
