#include "ui/kit/RelativeDate.h"

#include <QLocale>

#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/unistr.h>

#include <cmath>
#include <memory>

namespace RelativeDate {

namespace {

const icu::RelativeDateTimeFormatter* formatter()
{
    // Built once for the locale of the first call.
    static const std::unique_ptr<icu::RelativeDateTimeFormatter> shared = [] {
        UErrorCode status = U_ZERO_ERROR;
        // The C locale has no words of its own here: English, as Qt's C locale.
        const QString name = QLocale().name();
        const icu::Locale locale(name == QLatin1String("C") ? "en" : name.toUtf8().constData());
        auto f = std::make_unique<icu::RelativeDateTimeFormatter>(locale, nullptr, UDAT_STYLE_SHORT,
            UDISPCTX_CAPITALIZATION_NONE, status);
        if (U_FAILURE(status))
            f.reset();
        return f;
    }();
    return shared.get();
}

} // namespace

QString abbreviated(double ms, double nowMs)
{
    if (!(ms > 0))
        return {};
    const double seconds = (ms - nowMs) / 1000.0;
    const double a = std::fabs(seconds);
    struct Step {
        double size;
        URelativeDateTimeUnit unit;
    };
    static constexpr Step steps[] = {
        {365 * 86400.0, UDAT_REL_UNIT_YEAR},
        {30 * 86400.0, UDAT_REL_UNIT_MONTH},
        {7 * 86400.0, UDAT_REL_UNIT_WEEK},
        {86400.0, UDAT_REL_UNIT_DAY},
        {3600.0, UDAT_REL_UNIT_HOUR},
        {60.0, UDAT_REL_UNIT_MINUTE},
        {1.0, UDAT_REL_UNIT_SECOND},
    };
    Step chosen = steps[6];
    for (const Step& s : steps) {
        if (a >= s.size) {
            chosen = s;
            break;
        }
    }
    const double count = std::trunc(a / chosen.size);
    // "0 sec. ago" rather than "now": the past stays in the past.
    const double offset = seconds < 0 || count == 0 ? -count : count;
    const icu::RelativeDateTimeFormatter* f = formatter();
    if (!f)
        return {};
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString out;
    f->formatNumeric(offset, chosen.unit, out, status);
    if (U_FAILURE(status))
        return {};
    return QString(reinterpret_cast<const QChar*>(out.getBuffer()), out.length());
}

} // namespace RelativeDate
