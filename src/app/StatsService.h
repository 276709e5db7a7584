#pragma once

#include "storage/HistoryEntry.h"

#include <QList>

// What the dictation session needs of the statistics (HistoryStats in the
// application, a fake in tests).
class StatsService {
public:
    virtual ~StatsService() = default;

    // Words per minute over the entries that carry timing; 0 without time.
    virtual qint64 effectiveWPM(const QList<HistoryEntry>& history) = 0;
};
