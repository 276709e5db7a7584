#pragma once

#include <QList>
#include <QString>

// Whether the auto-submit modifier ("shift" or "option") is part of a
// dictation shortcut, in which case holding it cannot ask for Return.
namespace AutoSubmit {

bool clashes(const QString& setting, const QList<qint64>& hotKeyModifiers);

} // namespace AutoSubmit
