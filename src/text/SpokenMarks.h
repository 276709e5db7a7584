#pragma once

#include <QString>

// Turns the spoken words "slash", "colon" and "period" into marks where the
// context shows a mark was meant.
namespace SpokenMarks {

// "input slash output" → "input/output", "under slash home" → "under /home",
// "3 colon 30" → "3:30".
QString slash(const QString& text);

// A sentence-final spoken "period" becomes ".".
QString period(const QString& text);

} // namespace SpokenMarks
