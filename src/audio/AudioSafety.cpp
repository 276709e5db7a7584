#include "audio/AudioSafety.h"

namespace AudioSafety {

QString Raised::errorDescription() const
{
    if (!reason.isEmpty())
        return op + QStringLiteral(" failed: ") + reason;
    return op + QStringLiteral(" failed (") + name + QLatin1Char(')');
}

} // namespace AudioSafety
