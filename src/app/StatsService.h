#pragma once

#include "storage/HistoryEntry.h"

#include <QList>

// What the dictation session needs of the statistics. This is the seam the
// statistics work fills; until then NoStats answers.
class StatsService {
public:
    virtual ~StatsService() = default;

    // Words per minute over the entries that carry timing; 0 without time.
    virtual qint64 effectiveWPM(const QList<HistoryEntry>& history) = 0;
};
