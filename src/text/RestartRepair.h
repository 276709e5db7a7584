#pragma once

#include <QString>

// Removes false starts from a raw transcript: a capitalised restart of a
// phrase ("so the plan The plan is simple"), a two-word echo ("we went we
// went") and two stacked subordinators ("because since").
namespace RestartRepair {

// The repaired text; the input unchanged when no rule fires.
QString apply(const QString& text);

} // namespace RestartRepair
