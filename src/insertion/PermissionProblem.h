#pragma once

#include <QList>
#include <QString>

// Something the system needs from the desktop that is missing.
enum class PermissionProblem { accessibility, microphone };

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
