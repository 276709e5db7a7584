#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

// The language-model requests that mark where list items begin. Each
// returns the text copied back with "||" between items (list marking) or in
// front of each action (work-log marking), or nothing when the model is
// unusable or fails. Replies may be anything; callers check them.
class ListMarker {
public:
    virtual ~ListMarker() = default;

    virtual QCoro::Task<std::optional<QString>> markOnDevice(QString text) = 0;
    virtual QCoro::Task<std::optional<QString>> markWorkLog(QString text) = 0;

    // Whether the system offers list marking at all. The work-log marking is
    // asked regardless and answers nothing where it cannot run.
    virtual bool canMarkLists() const = 0;
};
