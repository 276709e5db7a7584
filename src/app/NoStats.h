#pragma once

#include "app/StatsService.h"

// No statistics yet: no speed figure.
class NoStats : public StatsService {
public:
    qint64 effectiveWPM(const QList<HistoryEntry>&) override { return 0; }
};
