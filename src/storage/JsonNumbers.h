#pragma once

#include <QJsonValue>

#include <optional>

// Reading numbers out of hand-editable JSON files without undefined
// conversions: values that do not fit the target type count as "not set".
namespace JsonNumbers {

// A JSON number that is a whole number within the signed 64-bit range
// (49 and 49.0 both give 49; 49.5, 1e30 or a string give nothing).
std::optional<qint64> exactInteger(const QJsonValue& value);

// Any JSON number truncated toward zero (2999.9 gives 2999, -0.5 gives 0);
// nothing when it is not a number or its whole part does not fit 64 bits.
std::optional<qint64> truncatedInteger(const QJsonValue& value);

// Any finite JSON number as a double.
std::optional<double> finiteDouble(const QJsonValue& value);

// Whether a double's whole part (fraction dropped) fits a signed 64-bit integer.
bool truncationFits(double value);

} // namespace JsonNumbers
