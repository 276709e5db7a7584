#include "text/TimeEntry.h"

#include "text/ListShaper.h"
#include "text/ListWords.h"

namespace TimeEntry {

QCoro::Task<QString> shape(QString text, ListMarker& marker)
{
    if (ListShaper::isBulleted(text))
        co_return text;
    QStringList pieces { text };
    if (ListWords::whitespaceWords(text).size() >= 12) {
        auto marking = marker.markWorkLog(text); // named: GCC 12 destroys co_await temporaries twice
        if (const auto marked = co_await marking) {
            if (auto accepted = ListShaper::segments(text, *marked, believable))
                pieces = *accepted;
        }
    }
    QStringList all;
    for (const QString& piece : pieces)
        all += entries(piece);
    co_return render(all);
}

} // namespace TimeEntry
