#pragma once

#include "app/Stats.h"
#include "app/StatsService.h"

// The session's speed figures, from the usage statistics.
class HistoryStats : public StatsService {
public:
    qint64 effectiveWPM(const QList<HistoryEntry>& history) override { return Stats::effectiveWPM(history); }
};
