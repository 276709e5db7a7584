#include "text/ListShaper.h"

namespace ListShaper {

QCoro::Task<QString> shape(QString text, QString mode, QString custom, ListMarker& marker)
{
    if (!wantsLists(mode, custom))
        co_return text;
    if (!isBulleted(text)) {
        if (auto run = announcedRun(text))
            co_return *run;
        if (auto log = workLog(text))
            co_return *log;
    }
    // Tasks are named before they are awaited: GCC 12 destroys temporaries of
    // a co_await twice.
    if (mightBeWorkLog(text)) {
        auto marking = marker.markWorkLog(text);
        if (const auto marked = co_await marking) {
            if (const auto pieces = segments(text, *marked, isWorkLog))
                co_return renderWorkLog(*pieces);
        }
    }
    if (mightBeRundown(text) && marker.canMarkLists()) {
        auto marking = marker.markOnDevice(text);
        if (const auto marked = co_await marking) {
            if (const auto pieces = segments(text, *marked, hasItemEvidence))
                co_return render(*pieces);
        }
    }
    co_return text;
}

} // namespace ListShaper
