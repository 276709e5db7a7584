#pragma once

#include <QString>

// The two cheapest touches of a cleanup, for dictations that skip the model:
// a final full stop on statements and a capital first letter.
namespace QuickTidy {

QString apply(const QString& text);

} // namespace QuickTidy
