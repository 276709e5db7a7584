#pragma once

#include "insertion/InsertionServices.h"

#include <QList>
#include <QString>

// Something the system needs from the desktop that is missing; the
// session's own enumeration.
using PermissionProblem = InsertionServices::PermissionProblem;

namespace PermissionProblems {

inline QList<PermissionProblem> allCases()
{
    return {PermissionProblem::accessibility, PermissionProblem::microphone};
}

inline QString rawValue(PermissionProblem p)
{
    return p == PermissionProblem::accessibility ? QStringLiteral("accessibility") : QStringLiteral("microphone");
}

} // namespace PermissionProblems
