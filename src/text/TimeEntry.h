#pragma once

#include "text/ListMarker.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

// The "time-entry" style: a dictated account of work as one condensed
// sentence, or one "- " line per action. Everything but shape() is pure and
// synchronous.
namespace TimeEntry {

// The time-entry text of a cleaned dictation; a long text is first offered
// to the work-log marking, whose pieces are kept only when they check out.
QCoro::Task<QString> shape(QString text, ListMarker& marker);

// The layout of a single-line text; other texts come back unchanged.
QString layout(const QString& text);

// The actions of a text, each tidied.
QStringList entries(const QString& text);
QString render(const QStringList& entries);
// "Resolved the issue by doing a restart" → "Resolved by a restart".
QString condense(const QString& entry);
// One action without its lead words and closing marks; nothing for filler.
std::optional<QString> tidy(const QString& piece);
// Without spoken lead words ("okay so", "and then") and the subject ("I've").
QString strippingLead(const QString& text);
// Whether at least half of the marked pieces open on an action.
bool believable(const QStringList& segments);

} // namespace TimeEntry
