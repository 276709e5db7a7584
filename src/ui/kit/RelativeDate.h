#pragma once

#include <QString>

// "3 days ago", "5 min. ago", "in 2 hr.": the distance from `nowMs` to
// `ms` (both epoch milliseconds) in its largest whole unit, abbreviated and
// in the current locale's words. Empty for a time of 0 or less.
namespace RelativeDate {

QString abbreviated(double ms, double nowMs);

} // namespace RelativeDate
