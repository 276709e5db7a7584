#include "storage/JsonNumbers.h"

#include <cmath>
#include <limits>

namespace JsonNumbers {

namespace {
constexpr double twoTo63 = 9223372036854775808.0;
}

bool truncationFits(double value)
{
    if (!std::isfinite(value))
        return false;
    const double whole = std::trunc(value);
    return whole >= -twoTo63 && whole < twoTo63;
}

std::optional<qint64> exactInteger(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    // toInteger() answers its default for fractions and out-of-range values;
    // two different defaults tell a stored value from a refusal.
    const qint64 a = value.toInteger(std::numeric_limits<qint64>::min());
    const qint64 b = value.toInteger(std::numeric_limits<qint64>::max());
    if (a == b)
        return a;
    return std::nullopt;
}

std::optional<qint64> truncatedInteger(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    if (const auto exact = exactInteger(value))
        return exact;
    const double d = value.toDouble();
    if (!truncationFits(d))
        return std::nullopt;
    return static_cast<qint64>(std::trunc(d));
}

std::optional<double> finiteDouble(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    if (!std::isfinite(d))
        return std::nullopt;
    return d;
}

} // namespace JsonNumbers
